/*
 * Builds each test's world for the main dialog. Before a test it keeps the keying and kit servers
 * loaded for the process, starts the servers, lays out the Documents tree with a default
 * background, and makes the application object and a message box recorder. After the test it frees
 * these in reverse order. RunDialog runs the dialog modally while a script, started just before,
 * plays the user; the other helpers write and read settings files, recorded boxes and list items.
 */
#include "tests/app/MainDialogEnvironment.h"

#include "platform/capture/TestCameraRegistration.h"

#include <dlfcn.h>
#include <fstream>

namespace testapp {

namespace {
std::vector<const char*> Servers(bool withKit)
{
    // Six servers always; the kit's is added last as a seventh only when withKit is set.
    std::vector<const char*> servers {TW_GRAPH_SERVER, TW_DEVENUM_SERVER, TW_CONVERTER_SERVER, TW_CAPTURE_SERVER,
        TW_VMR_SERVER, TW_KEYING_SERVER};
    if (withKit)
        servers.push_back(TW_KIT_SERVER);
    return servers;
}
} // namespace

MainDialogEnvironment::MainDialogEnvironment(bool withKit) : ServerEnvironment(Servers(withKit)) { }

void MainDialogEnvironment::SetUpTestSuite()
{
    mfc::test::EnsureApplication();
}

void MainDialogEnvironment::SetUp()
{
    // The servers and the picture libraries stay in the process, so the caches fontconfig
    // keeps for the life of the process can be told apart and suppressed.
    static void* const keyingServer = dlopen(TW_KEYING_SERVER, RTLD_NOW | RTLD_NODELETE);
    // Static, so dlopen runs once per process. RTLD_NODELETE keeps both libraries mapped even if
    // they are closed later.
    static void* const kitServer = dlopen(TW_KIT_SERVER, RTLD_NOW | RTLD_NODELETE);
    ASSERT_TRUE(keyingServer && kitServer);
    ServerEnvironment::SetUp();
    std::filesystem::create_directories(SettingsFolder());
    std::filesystem::create_directories(DefaultBackground().parent_path());
    std::filesystem::copy_file(TW_DEFAULT_BACKGROUND, DefaultBackground());
    m_app = std::make_unique<CPellixDemoApp>();
    m_boxes = std::make_unique<platform::MessageBoxRecorder>();
}

void MainDialogEnvironment::TearDown()
{
    // The dialog goes first, then the recorder and the application object, all before the servers
    // stop.
    m_dialog.reset();
    m_boxes.reset();
    m_app.reset();
    ServerEnvironment::TearDown();
}

void MainDialogEnvironment::InstallCamera(const std::string& file, const std::string& description)
{
    const std::filesystem::path path = Root() / file;
    std::ofstream(path) << description;
    std::string error;
    // EXPECT keeps the test running on failure, and error carries the installer's message into the
    // report.
    EXPECT_EQ(platform::InstallTestCamera(path, error), S_OK) << error;
}

std::filesystem::path MainDialogEnvironment::SettingsFolder() const
{
    return Home() / "Documents/Tarnwick/TarnwickXML";
}

std::filesystem::path MainDialogEnvironment::DefaultBackground() const
{
    return Home() / "Documents/Tarnwick/StartupFilesWebcam/defaultBackground.jpg";
}

void MainDialogEnvironment::WriteSettings(const std::wstring& name, const std::wstring& webcam,
    const std::wstring& resolution, const std::function<void(CSettings&)>& edit)
{
    CSettings settings;
    settings.sSettingsName = name;
    // The name is set before Load and the webcam fields after it, so those two overwrite what Load
    // put there while edit sees everything else as loaded.
    settings.Load();
    settings.sWebcamName = webcam;
    settings.sWebcamResolution = resolution;
    if (edit)
        edit(settings);
    settings.Save();
}

std::optional<std::string> MainDialogEnvironment::SettingsValue(const std::wstring& name, const std::string& key) const
{
    std::ifstream in(SettingsFolder() / (std::filesystem::path(name).string() + ".txt"));
    if (!in)
        return std::nullopt;
    for (std::string line; std::getline(in, line);) {
        // "key value;"
        if (line.rfind(key + " ", 0) == 0)
            return line.substr(key.size() + 1, line.find(';') - key.size() - 1);
    }
    return std::nullopt;
}

INT_PTR MainDialogEnvironment::RunDialog(mfc::test::Script& script)
{
    m_dialog = std::make_unique<CPellixDemoDlg>();
    m_app->m_pMainWnd = m_dialog.get();
    // The script starts before DoModal, which blocks until the script ends the dialog.
    script.Start();
    const INT_PTR result = m_dialog->DoModal();
    m_app->m_pMainWnd = nullptr;
    // The dialog initialises COM on this thread and, as a program would, leaves it so.
    CoUninitialize();
    EXPECT_EQ(script.Failure(), "");
    return result;
}

std::vector<std::wstring> MainDialogEnvironment::BoxTexts() const
{
    std::vector<std::wstring> texts;
    // Empty while m_boxes is null.
    if (m_boxes) {
        for (const auto& box : m_boxes->Boxes())
            texts.push_back(box.text);
    }
    return texts;
}

std::vector<std::wstring> MainDialogEnvironment::Items(CComboBox& list) const
{
    std::vector<std::wstring> items;
    for (int i = 0; i < list.GetCount(); ++i) {
        CString text;
        list.GetLBText(i, text);
        items.push_back(text.Str());
    }
    return items;
}

} // namespace testapp
