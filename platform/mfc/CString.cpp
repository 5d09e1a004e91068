/*
 * Implements CString's formatting, search and substring operations on its std::wstring, plus the
 * integer and floating-point readers. Format, _wtoi and _wtof switch the calling thread to a
 * shared "C" locale through CLocaleScope for the length of the call, so the user's locale cannot
 * change digits or decimal points. Positions and counts pass through Clamp, so out-of-range
 * arguments shrink to fit the text instead of failing.
 */
#include "platform/mfc/CString.h"

#include "platform/mfc/DialogTemplate.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cwchar>
#include <locale.h>
#include <vector>

namespace {

// The "C" locale, made once and set on the calling thread only for the conversions.
locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

class CLocaleScope {
public:
    // uselocale changes only the calling thread, and the destructor restores the previous locale,
    // also on an early return.
    CLocaleScope() : m_previous(uselocale(CLocale())) { }
    ~CLocaleScope() { uselocale(m_previous); }
    // Not copyable, so the previous locale is restored exactly once.
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_previous;
};

size_t Clamp(int value, size_t size)
{
    // Negative values become 0 and large ones become the size: Clamp(-3, 5) is 0, Clamp(9, 5) is
    // 5.
    return value < 0 ? 0 : std::min(static_cast<size_t>(value), size);
}

} // namespace

void CString::Format(LPCTSTR format, ...)
{
    CLocaleScope locale;
    std::vector<wchar_t> buffer(256);
    for (;;) {
        // The argument list is restarted on every try because vswprintf uses it up.
        va_list args;
        va_start(args, format);
        const int written = std::vswprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (written >= 0) {
            // written does not count the terminating null.
            m_text.assign(buffer.data(), static_cast<size_t>(written));
            return;
        }
        // vswprintf gives -1 both for a short buffer and for a bad format: grow up to a limit.
        if (buffer.size() >= (1u << 20)) {
            m_text.clear();
            return;
        }
        // The sizes tried are 256, 1024, 4096, 16384, 65536, 262144 and 1048576; a failure at the
        // last one clears the text.
        buffer.resize(buffer.size() * 4);
    }
}

BOOL CString::LoadString(UINT id)
{
    const wchar_t* text = mfc::FindString(id);
    if (text == nullptr)
        return FALSE;
    m_text = text;
    return TRUE;
}

int CString::Find(wchar_t what, int start) const
{
    // A start equal to the length is allowed and finds nothing; a start past the text gives -1.
    if (start < 0 || static_cast<size_t>(start) > m_text.size())
        return -1;
    const size_t at = m_text.find(what, static_cast<size_t>(start));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::Find(LPCTSTR what, int start) const
{
    // An empty what matches at start itself, so Find(L"", GetLength()) gives the length.
    if (what == nullptr || start < 0 || static_cast<size_t>(start) > m_text.size())
        return -1;
    const size_t at = m_text.find(what, static_cast<size_t>(start));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(wchar_t what) const
{
    const size_t at = m_text.rfind(what);
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

CString CString::Left(int count) const
{
    return CString(m_text.substr(0, Clamp(count, m_text.size())));
}

CString CString::Mid(int first) const
{
    return CString(m_text.substr(Clamp(first, m_text.size())));
}

CString CString::Mid(int first, int count) const
{
    const size_t from = Clamp(first, m_text.size());
    // The count is clamped to what remains after from: "abcdef".Mid(4, 10) gives "ef".
    return CString(m_text.substr(from, Clamp(count, m_text.size() - from)));
}

CString CString::Right(int count) const
{
    const size_t n = Clamp(count, m_text.size());
    // Takes n characters from the end: "abcdef".Right(2) is substr(4), "ef".
    return CString(m_text.substr(m_text.size() - n));
}

CString& CString::operator=(const wchar_t* text)
{
    m_text = text != nullptr ? text : L"";
    return *this;
}

CString& CString::operator+=(const CString& other)
{
    m_text += other.m_text;
    return *this;
}

int _wtoi(const wchar_t* text)
{
    if (text == nullptr)
        return 0;
    CLocaleScope locale;
    const long long value = std::wcstoll(text, nullptr, 10);
    // wcstoll reads a wider range, and the value is then clamped: "99999999999" gives INT_MAX.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

double _wtof(const wchar_t* text)
{
    if (text == nullptr)
        return 0.0;
    CLocaleScope locale;
    // In the "C" locale the decimal point is '.', so "1,5" reads as 1.0.
    return std::wcstod(text, nullptr);
}
