/*
 * Both directions compare and join plain text with no separator added or checked, so
 * Expand(documents, Shorten(documents, p)) gives back any p that begins with documents.
 */
#include "app/TildePath.h"

std::wstring TildePath::Shorten(const std::wstring& documents, const std::wstring& path)
{
    if (!path.starts_with(documents))
        return path;
    return L"~" + path.substr(documents.size());
}

std::wstring TildePath::Expand(const std::wstring& documents, const std::wstring& stored)
{
    if (!stored.starts_with(L'~'))
        return stored;
    return documents + stored.substr(1);
}
