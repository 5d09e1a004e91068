#include "app/CSettings.h"

#include "app/LockedFile.h"
#include "app/SettingsText.h"
#include "app/TildePath.h"
#include "platform/com/Text.h"
#include "platform/shell/ShellFolders.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <variant>

namespace {

using Field = std::variant<LONG CSettings::*, BYTE CSettings::*, std::wstring CSettings::*>;

struct FileKey {
    std::string_view key;
    Field field;
};

// The persisted fields in the order of the file's lines; the key is the field's name.
// bMirrorMessage stands 20th, away from the other message fields.
constexpr std::array<FileKey, 33> kFileKeys {{
    {"iSharpness", &CSettings::iSharpness},
    {"iBrightness", &CSettings::iBrightness},
    {"iContrast", &CSettings::iContrast},
    {"iWhiteBalance", &CSettings::iWhiteBalance},
    {"iWhiteBalanceAuto", &CSettings::iWhiteBalanceAuto},
    {"iGain", &CSettings::iGain},
    {"iGainAuto", &CSettings::iGainAuto},
    {"iSat", &CSettings::iSat},
    {"iBacklight", &CSettings::iBacklight},
    {"iZoom", &CSettings::iZoom},
    {"bCameraRotated", &CSettings::bCameraRotated},
    {"bMirror", &CSettings::bMirror},
    {"iRestoreBlack", &CSettings::iRestoreBlack},
    {"iRestoreWhite", &CSettings::iRestoreWhite},
    {"iRemoveGreen", &CSettings::iRemoveGreen},
    {"iRemoveGreenSpill", &CSettings::iRemoveGreenSpill},
    {"bUseGreenScreenEffect", &CSettings::bUseGreenScreenEffect},
    {"bShowSelectedAreas", &CSettings::bShowSelectedAreas},
    {"bDeNoise", &CSettings::bDeNoise},
    {"bMirrorMessage", &CSettings::bMirrorMessage},
    {"iClipLeft", &CSettings::iClipLeft},
    {"iClipRight", &CSettings::iClipRight},
    {"sBackgroundFilePath", &CSettings::sBackgroundFilePath},
    {"bScrollBackground", &CSettings::bScrollBackground},
    {"iBackgroundZoom", &CSettings::iBackgroundZoom},
    {"iBackgroundUpDown", &CSettings::iBackgroundUpDown},
    {"iBackgroundRightLeft", &CSettings::iBackgroundRightLeft},
    {"bShowOnlyBackground", &CSettings::bShowOnlyBackground},
    {"sMessageText", &CSettings::sMessageText},
    {"iMessageBackgroundColor", &CSettings::iMessageBackgroundColor},
    {"bShowMessage", &CSettings::bShowMessage},
    {"sWebcamName", &CSettings::sWebcamName},
    {"sWebcamResolution", &CSettings::sWebcamResolution},
}};

constexpr auto kBackgroundField = &CSettings::sBackgroundFilePath;

// A decimal number read as the C library reads a long (white space of the C locale skipped,
// an optional sign, digits to the first other character, 0 without digits), held to the
// 32-bit range.
LONG ReadNumber(std::string_view text)
{
    size_t i = text.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string_view::npos)
        return 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';
    constexpr int64_t kLimit = int64_t {INT32_MAX} + 1;
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        magnitude = std::min(magnitude * 10 + (text[i] - '0'), kLimit);
    if (negative)
        return static_cast<LONG>(-magnitude);
    return static_cast<LONG>(std::min<int64_t>(magnitude, INT32_MAX));
}

// One line: the key before the first blank, the value from after it up to the last ";", so a
// text holding ";" comes back whole.
void ReadLine(CSettings& settings, std::string_view line)
{
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos)
        return;
    const std::string_view key = line.substr(0, blank);
    const size_t semicolon = line.rfind(';');
    const std::string_view value = semicolon == std::string_view::npos || semicolon < blank
        ? std::string_view()
        : line.substr(blank + 1, semicolon - blank - 1);
    for (const auto& entry : kFileKeys) {
        if (entry.key != key)
            continue;
        if (auto number = std::get_if<LONG CSettings::*>(&entry.field))
            settings.*(*number) = ReadNumber(value);
        else if (auto flag = std::get_if<BYTE CSettings::*>(&entry.field))
            settings.*(*flag) = ReadNumber(value) != 0 ? 1 : 0;
        else if (auto text = std::get<std::wstring CSettings::*>(entry.field); text == kBackgroundField)
            settings.*text = TildePath::Expand(settings.sDocumentsFolder, SettingsText::Decode(value));
        else
            settings.*text = SettingsText::Decode(value);
        return;
    }
}

// CR LF or a lone LF ends a line; a last line needs no line end.
void ReadLines(CSettings& settings, std::string_view bytes)
{
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        if (end != std::string_view::npos && line.ends_with('\r'))
            line.remove_suffix(1);
        ReadLine(settings, line);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    }
}

std::string WriteLines(const CSettings& settings)
{
    std::string bytes;
    for (const auto& entry : kFileKeys) {
        bytes += entry.key;
        bytes += ' ';
        if (auto number = std::get_if<LONG CSettings::*>(&entry.field))
            bytes += std::to_string(settings.*(*number));
        else if (auto flag = std::get_if<BYTE CSettings::*>(&entry.field))
            bytes += std::to_string(settings.*(*flag));
        else if (auto text = std::get<std::wstring CSettings::*>(entry.field); text == kBackgroundField)
            bytes += SettingsText::Encode(TildePath::Shorten(settings.sDocumentsFolder, settings.*text));
        else
            bytes += SettingsText::Encode(settings.*text);
        bytes += ";\r\n";
    }
    return bytes;
}

// A webcam's friendly name comes from the device: only a name that is one file name inside
// the settings folder gets a file of its own, so no name can reach a file anywhere else.
bool IsOneFileName(const std::wstring& name)
{
    if (name == L"." || name == L".."
        || name.find_first_of(std::wstring_view(L"/\0", 2)) != std::wstring::npos)
        return false;
    const std::wstring fileName = name + L".txt";
    const std::string bytes = platform::ToUtf8(fileName);
    return platform::FromUtf8(bytes) == fileName && bytes.size() <= NAME_MAX;
}

std::filesystem::path FileSystemPath(const std::wstring& path)
{
    return platform::ToUtf8(path);
}

} // namespace

CSettings::CSettings()
{
    WCHAR folder[520] = {};
    SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, folder);
    sDocumentsFolder = folder;
}

std::wstring CSettings::GetFilePath(std::wstring name) const
{
    return sDocumentsFolder + L"/Tarnwick/TarnwickXML/" + name + L".txt";
}

void CSettings::Save()
{
    if (!IsOneFileName(sSettingsName))
        return;
    // A file Load would refuse must not take the place of one it reads.
    const std::string bytes = WriteLines(*this);
    if (bytes.size() <= kLargestFile)
        LockedFile::Replace(FileSystemPath(GetFilePath(sSettingsName)), bytes);
}

bool CSettings::Load()
{
    sDefaultBackgroundPath = sDocumentsFolder + L"/Tarnwick/StartupFilesWebcam/defaultBackground.jpg";
    auto read = [this](const std::wstring& name) -> std::optional<std::string> {
        if (!IsOneFileName(name))
            return std::nullopt;
        return LockedFile::Read(FileSystemPath(GetFilePath(name)), kLargestFile);
    };
    auto bytes = read(sSettingsName);
    if (!bytes)
        bytes = read(std::wstring(kDefaultSettingsName));
    if (!bytes)
        return false;
    sMessageText.clear();
    ReadLines(*this, *bytes);
    return true;
}
