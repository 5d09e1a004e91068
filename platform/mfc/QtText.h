#pragma once
// [framework] Wide text to and from Qt.
#include <QString>

#include <string>

namespace mfc {

inline QString ToQt(const wchar_t* text)
{
    return text != nullptr ? QString::fromWCharArray(text) : QString();
}
inline QString ToQt(const std::wstring& text)
{
    return QString::fromStdWString(text);
}
inline std::wstring FromQt(const QString& text)
{
    return text.toStdWString();
}

} // namespace mfc
