#pragma once
// The framework's wide text: a std::wstring with the operations dialogs use. Format follows
// the C library's wide printf rules in the "C" locale, whatever locale the process runs in
// (" % dW, % dH" of 640 and 480 gives "  640W,  480H").
#include "platform/mfc/AfxTypes.h"

#include <string>

class CString {
public:
    CString() = default;
    CString(const wchar_t* text) : m_text(text != nullptr ? text : L"") { }
    CString(std::wstring text) : m_text(std::move(text)) { }

    operator LPCTSTR() const { return m_text.c_str(); }
    LPCTSTR GetString() const { return m_text.c_str(); }
    const std::wstring& Str() const { return m_text; }

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    wchar_t GetAt(int index) const { return m_text.at(static_cast<size_t>(index)); }

    // printf-style formatting into this string; a format the C library refuses leaves it empty.
    void Format(LPCTSTR format, ...);
    // The registered string resource id; false (and the text unchanged) when there is none.
    BOOL LoadString(UINT id);

    // First position of what at or after start, -1 when absent.
    int Find(wchar_t what, int start = 0) const;
    int Find(LPCTSTR what, int start = 0) const;
    // Last position of what, -1 when absent.
    int ReverseFind(wchar_t what) const;
    // Substrings; counts and positions are clamped to the text.
    CString Left(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Right(int count) const;

    CString& operator=(const wchar_t* text);
    CString& operator+=(const CString& other);
    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_text + b.m_text); }
    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, const wchar_t* b) { return a.m_text == (b != nullptr ? b : L""); }

private:
    std::wstring m_text;
};

// Reads a decimal integer as the C library's conversion does, in the "C" locale: leading
// blanks skipped, an optional sign, digits up to the first other character; 0 when there are
// none; out of range saturates.
int _wtoi(const wchar_t* text);
// Reads a decimal number in the "C" locale; 0 when the text is no number.
double _wtof(const wchar_t* text);
