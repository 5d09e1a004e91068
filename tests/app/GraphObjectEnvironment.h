#pragma once
// The platform's servers, the keying filter's and test cameras registered in a temporary state
// directory, a settings record, a stand-in for the kit's renderer and a graph object wired to
// both, as the main dialog wires them.
#include "app/CDSRender.h"
#include "app/CSettings.h"
#include "tests/app/StandInKitRenderer.h"
#include "tests/support/ServerEnvironment.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testapp {

class GraphObjectEnvironment : public testsupport::ServerEnvironment {
protected:
    GraphObjectEnvironment();
    void SetUp() override;
    void TearDown() override;

    // Installs a test camera from the description text; returns the description's path.
    std::filesystem::path InstallCamera(const std::string& file, const std::string& description);
    // The enumerated webcam of that name (the test fails without one).
    std::unique_ptr<CDeviceEnumerator::CDevice> Webcam(const std::wstring& name);
    // The "<property> <value> auto|manual" lines the camera has logged since the last call.
    std::vector<std::string> TakeCameraLog(const std::filesystem::path& description);
    // The names of the filters in the graph object's graph, in the graph's order.
    std::vector<std::wstring> FilterNames() const;
    // Whether the pin is connected to anything.
    static bool Connected(IPin* pin);
    // Writes the settings file of the record's name with lines ("key value;" each, CR LF
    // added), as a user's editor or an earlier version might have left it.
    void WriteSettingsFile(const std::vector<std::string>& lines) const;

    std::unique_ptr<CSettings> m_settings;
    ComPtr<StandInKitRenderer> m_kit;
    std::unique_ptr<CDSRender> m_render;
};

} // namespace testapp
