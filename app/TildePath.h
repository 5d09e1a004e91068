#pragma once
// The background picture's path as the settings file stores it: "~" stands for the Documents
// folder, so a settings file keeps working when the Documents folder moves.
#include <string>

struct TildePath {
    // "~" and the rest when path begins with the whole of documents (exact, letter case
    // included; an empty documents folder begins every path); else path unchanged.
    static std::wstring Shorten(const std::wstring& documents, const std::wstring& path);
    // documents and the rest when stored begins with "~"; else stored unchanged.
    static std::wstring Expand(const std::wstring& documents, const std::wstring& stored);
};
