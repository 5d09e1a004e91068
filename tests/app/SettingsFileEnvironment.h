#pragma once
// A temporary home whose Documents folder holds the settings folder, with the settings files
// read and written byte for byte.
#include "app/CSettings.h"
#include "platform/com/Text.h"
#include "tests/support/IsolatedEnvironment.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace testapp {

class Settings : public testsupport::IsolatedEnvironment {
protected:
    void SetUp() override
    {
        IsolatedEnvironment::SetUp();
        std::filesystem::create_directories(SettingsFolder());
    }

    std::filesystem::path Documents() const { return Home() / "Documents"; }
    std::wstring WideDocuments() const { return platform::FromUtf8(Documents().string()); }
    std::filesystem::path SettingsFolder() const { return Documents() / "Tarnwick" / "TarnwickXML"; }
    std::filesystem::path FileOf(const std::string& name) const { return SettingsFolder() / (name + ".txt"); }

    void WriteFile(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(FileOf(name), std::ios::binary) << bytes;
    }
    std::string ReadFile(const std::string& name) const
    {
        std::ifstream in(FileOf(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Every file and folder below the temporary root.
    std::set<std::filesystem::path> Tree() const
    {
        std::set<std::filesystem::path> entries;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Root()))
            entries.insert(entry.path());
        return entries;
    }

    // Loads the default file holding bytes into a record whose field holds before, as a webcam
    // without a file of its own does.
    template <class T> T LoadedField(const std::string& bytes, T CSettings::*field, const T& before)
    {
        WriteFile("WebcamDefaultSettings", bytes);
        CSettings settings;
        settings.sSettingsName = L"Webcam without a file";
        settings.*field = before;
        EXPECT_TRUE(settings.Load());
        return settings.*field;
    }
};

} // namespace testapp
