// Loads any bytes as a settings file. Whatever loads must save and load again to the same
// file: a second round changes nothing. A file larger than Load reads must not load.
#include "app/CSettings.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// A private Documents folder for the whole run, removed at exit.
const fs::path& SettingsFolder()
{
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "tarnwick-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        setenv("HOME", pattern.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        const fs::path settings = fs::path(pattern) / "Documents" / "Tarnwick" / "TarnwickXML";
        fs::create_directories(settings);
        static const std::string root = pattern;
        std::atexit([] { fs::remove_all(root); });
        return settings;
    }();
    return folder;
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Loads the file of `from` and saves it as `to`.
void Resave(const std::wstring& from, const std::wstring& to)
{
    CSettings settings;
    settings.sSettingsName = from;
    if (!settings.Load())
        std::abort();
    settings.sSettingsName = to;
    settings.Save();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path& folder = SettingsFolder();
    std::ofstream(folder / "Input.txt", std::ios::binary).write(reinterpret_cast<const char*>(data), size);
    if (size > CSettings::kLargestFile) {
        CSettings settings;
        settings.sSettingsName = L"Input";
        if (settings.Load())
            std::abort();
        return 0;
    }
    // A save writes at most 8 bytes for 3 it read (a lone "\u{" stays text, its backslash
    // written in the form): larger inputs could make a file Save refuses.
    if (size > CSettings::kLargestFile / 3)
        return 0;
    Resave(L"Input", L"First");
    Resave(L"First", L"Second");
    if (ReadBytes(folder / "First.txt") != ReadBytes(folder / "Second.txt"))
        std::abort();
    return 0;
}
