#pragma once
// The settings dialogs' surroundings as the main dialog leaves them: a graph object built on a
// test camera, whose keying filter records every call, the settings record with its file in a
// temporary Documents folder, and the dialog templates registered in an offscreen
// application. Tests drive the real dialogs through mfc::test scripts.
#include "platform/mfc/AfxTestDriver.h"
#include "tests/app/FakeKeyingFilter.h"
#include "tests/app/GraphObjectEnvironment.h"

#include <string>
#include <vector>

namespace testapp {

class SettingsDialogEnvironment : public GraphObjectEnvironment {
protected:
    void SetUp() override;

    // Runs dialog modally with script, which must end it; gives DoModal's result.
    template <class Dialog> INT_PTR Run(Dialog& dialog, mfc::test::Script& script)
    {
        dialog.m_pDSRender = m_render.get();
        dialog.m_pSettings = m_settings.get();
        script.Start();
        const INT_PTR result = dialog.DoModal();
        EXPECT_EQ(script.Failure(), "");
        return result;
    }

    // Builds the graph anew on a test camera "Dialog Camera" of that description, with a
    // keying filter that records its calls.
    void UseCamera(const std::string& description);
    // The keying filter's calls since the last call.
    std::vector<std::string> TakeCalls();
    // The camera's "<property> <value> auto|manual" lines since the last call.
    std::vector<std::string> TakeCameraLog() { return GraphObjectEnvironment::TakeCameraLog(m_camera); }
    // The settings file of the record's name, byte for byte; empty when there is none.
    std::string SettingsFile() const;
    // The value its line of key holds (between the blank and the last ";"), or "(none)".
    std::string FileValue(const std::string& key) const;

    // The slider's thumb and the check box's state in the running dialog.
    static int SliderPos(CDialog& dialog, int id);
    static bool Checked(CDialog& dialog, int id);
    // Types text at the end of the edit as the user does.
    static void Type(CDialog& dialog, int id, const std::string& text);
    static std::wstring EditText(CDialog& dialog, int id);

    std::filesystem::path Documents() const { return Home() / "Documents"; }

    std::filesystem::path m_camera;
    ComPtr<FakeKeyingFilter> m_keying;
};

} // namespace testapp
