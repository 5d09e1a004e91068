#pragma once
// The main dialog's world: the platform's servers, the keying filter and the kit registered in
// a temporary state directory, test cameras, the Documents folder an installation leaves, and
// the offscreen Qt application. Tests run the dialog modally with a script of what the user
// does; message boxes are recorded and answered unless a test shows them through Qt.
#include "app/CPellixDemoApp.h"
#include "app/CPellixDemoDlg.h"
#include "platform/mfc/AfxTestDriver.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/support/ServerEnvironment.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testapp {

class MainDialogEnvironment : public testsupport::ServerEnvironment {
protected:
    // withKit false leaves the kit unregistered.
    explicit MainDialogEnvironment(bool withKit = true);
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Installs a test camera from its description text.
    void InstallCamera(const std::string& file, const std::string& description);
    std::filesystem::path SettingsFolder() const;
    std::filesystem::path DefaultBackground() const;
    // Writes a settings file as the program would, from a record with these names.
    void WriteSettings(const std::wstring& name, const std::wstring& webcam, const std::wstring& resolution,
        const std::function<void(CSettings&)>& edit = {});
    // The value of key in a settings file, nullopt when the file or the key is missing.
    std::optional<std::string> SettingsValue(const std::wstring& name, const std::string& key) const;

    // Runs the main dialog as the application object does; the script must end it.
    INT_PTR RunDialog(mfc::test::Script& script);
    // The texts of the boxes recorded so far.
    std::vector<std::wstring> BoxTexts() const;
    // The items of a list of the running dialog.
    std::vector<std::wstring> Items(CComboBox& list) const;

    std::unique_ptr<CPellixDemoApp> m_app;
    std::unique_ptr<CPellixDemoDlg> m_dialog;
    // Null when a test shows its boxes through Qt.
    std::unique_ptr<platform::MessageBoxRecorder> m_boxes;
};

} // namespace testapp
