#include "tests/app/GraphObjectEnvironment.h"

#include "platform/capture/TestCamera.h"
#include "platform/capture/TestCameraRegistration.h"
#include "platform/com/Text.h"

#include <dlfcn.h>
#include <fstream>

namespace testapp {

GraphObjectEnvironment::GraphObjectEnvironment()
    : ServerEnvironment({TW_GRAPH_SERVER, TW_DEVENUM_SERVER, TW_CONVERTER_SERVER, TW_CAPTURE_SERVER,
          TW_KEYING_SERVER, TW_VMR_SERVER, TW_KIT_SERVER})
{
}

void GraphObjectEnvironment::SetUp()
{
    // The keying filter's server and the picture libraries it loads stay in the process, so
    // the caches fontconfig keeps for the life of the process can be told apart and suppressed
    // and the sanitizers' suppressions for those libraries hold.
    static void* const keyingServer = dlopen(TW_KEYING_SERVER, RTLD_NOW | RTLD_NODELETE);
    // The handle is static, so dlopen runs once per process; failing here stops SetUp before any
    // server starts.
    ASSERT_TRUE(keyingServer);
    ServerEnvironment::SetUp();
    // What an installation leaves: the settings folder and the default background picture.
    const std::filesystem::path documents = Home() / "Documents";
    std::filesystem::create_directories(documents / "Tarnwick/TarnwickXML");
    std::filesystem::create_directories(documents / "Tarnwick/StartupFilesWebcam");
    // copy_file with default options throws if the picture is already there, so this needs a
    // Documents folder that does not hold it yet.
    std::filesystem::copy_file(TW_DEFAULT_BACKGROUND, documents / "Tarnwick/StartupFilesWebcam/defaultBackground.jpg");
    m_settings = std::make_unique<CSettings>();
    m_settings->sSettingsName = L"Test Camera";
    // The name must be set first, because the record's file path is derived from sSettingsName.
    m_settings->Load();
    // As the main dialog leaves the record before a start of the virtual camera.
    m_settings->sBackgroundFilePath = m_settings->sDefaultBackgroundPath;
    m_settings->iBackgroundZoom = m_settings->iBackgroundUpDown = m_settings->iBackgroundRightLeft = 100;
    m_settings->bBackgroundChanged = 1;
    m_settings->bMessageChanged = 1;
    m_settings->bUseGreenScreenEffect = 1;
    m_settings->iRemoveGreen = 40;
    m_kit = StandInKitRenderer::Create();
    m_render = std::make_unique<CDSRender>();
    // Raw pointers: m_settings and m_kit must outlive m_render, which is why TearDown resets them
    // after it.
    m_render->m_pSettings = m_settings.get();
    m_render->m_pPellixControl = m_kit.Get();
}

void GraphObjectEnvironment::TearDown()
{
    // m_render is null when SetUp stopped before building it, for example on the failed assertion
    // above.
    if (m_render)
        m_render->Close();
    m_render.reset();
    m_kit.Reset();
    m_settings.reset();
    ServerEnvironment::TearDown();
}

std::filesystem::path GraphObjectEnvironment::InstallCamera(const std::string& file, const std::string& description)
{
    const std::filesystem::path path = Root() / file;
    // The temporary stream is flushed and closed at the end of this statement, before
    // InstallTestCamera reads the file.
    std::ofstream(path) << description;
    std::string error;
    // EXPECT rather than ASSERT: the path is still returned so the test can go on and report
    // further failures.
    EXPECT_EQ(platform::InstallTestCamera(path, error), S_OK) << error;
    return path;
}

std::unique_ptr<CDeviceEnumerator::CDevice> GraphObjectEnvironment::Webcam(const std::wstring& name)
{
    CDeviceEnumerator devices;
    devices.Enumerate();
    for (auto& device : devices.m_webcams) {
        if (device->m_name == name)
            return std::move(device);
    }
    ADD_FAILURE() << "no webcam of that name";
    return nullptr;
}

std::vector<std::string> GraphObjectEnvironment::TakeCameraLog(const std::filesystem::path& description)
{
    const std::filesystem::path log = platform::TestCamera::LogPath(description);
    std::vector<std::string> lines;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    in.close();
    // Closing before removal, then removing the log, makes the next call return only lines written
    // after this one.
    std::filesystem::remove(log);
    return lines;
}

void GraphObjectEnvironment::WriteSettingsFile(const std::vector<std::string>& lines) const
{
    // Binary mode keeps "\r\n" byte for byte, and trunc drops whatever the file held before.
    std::ofstream out(platform::ToUtf8(m_settings->GetFilePath(m_settings->sSettingsName)),
        std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines)
        out << line << "\r\n";
}

std::vector<std::wstring> GraphObjectEnvironment::FilterNames() const
{
    std::vector<std::wstring> names;
    ComPtr<IEnumFilters> filters;
    // Before a graph is built there is nothing to list, so the result is empty.
    if (!m_render->m_pGraph || FAILED(m_render->m_pGraph->EnumFilters(filters.Receive())))
        return names;
    ComPtr<IBaseFilter> filter;
    while (filters->Next(1, filter.Receive(), nullptr) == S_OK) {
        FILTER_INFO info {};
        filter->QueryFilterInfo(&info);
        // QueryFilterInfo hands back an added reference on the graph, which must be released here.
        if (info.pGraph)
            info.pGraph->Release();
        names.emplace_back(info.achName);
    }
    return names;
}

bool GraphObjectEnvironment::Connected(IPin* pin)
{
    ComPtr<IPin> peer;
    pin->ConnectedTo(peer.Receive());
    // When the pin has no peer, ConnectedTo leaves peer empty and the result is false.
    return static_cast<bool>(peer);
}

} // namespace testapp
