/*
 * Sets up the fixture for the settings dialog tests. SetUp starts the base graph environment and
 * the application, registers the three dialog templates, resets the settings record and writes it
 * to its file, then builds the graph on the test camera. The helpers read the fake keying filter's
 * recorded calls, the settings file and the state of controls in a running dialog. Type goes
 * through the Qt line edit, so typing behaves as a user's keystrokes would.
 */
#include "tests/app/SettingsDialogEnvironment.h"

#include "app/CSettings.h"
#include "app/res/Dialog130.h"
#include "app/res/Dialog132.h"
#include "app/res/Dialog134.h"
#include "platform/com/Text.h"

#include <QLineEdit>
#include <QTest>
#include <fstream>
#include <sstream>

namespace testapp {

namespace {

// One RGB24 32×24 format at 30, and eight properties, four of them listing auto as well as manual.
constexpr const char* kCamera = "name Dialog Camera\n"
                                "format RGB24 32 24 30\n"
                                "property exposure 0 255 1 128 auto manual\n"
                                "property zoom 100 500 1 100 manual\n"
                                "property white-balance 2800 6500 10 4600 auto manual\n"
                                "property brightness 0 255 1 128 manual\n"
                                "property sharpness 0 100 1 30 manual\n"
                                "property contrast 0 100 1 70 manual\n"
                                "property gain 0 255 1 64 manual\n"
                                "property saturation 0 100 1 64 manual\n";

} // namespace

void SettingsDialogEnvironment::SetUp()
{
    GraphObjectEnvironment::SetUp();
    mfc::test::EnsureApplication();
    // Templates must be registered before any test's DoModal can build its dialog from them.
    mfc::RegisterDialogTemplates({&kDialog130, &kDialog132, &kDialog134});
    // A record as a first start leaves it: only what the tests' files say.
    const std::wstring name = m_settings->sSettingsName;
    *m_settings = CSettings();
    m_settings->sSettingsName = name;
    m_settings->Load();
    m_settings->Save();
    // UseCamera comes last because it needs the graph object made by the base SetUp.
    UseCamera(kCamera);
}

void SettingsDialogEnvironment::UseCamera(const std::string& description)
{
    // The old graph is closed before the camera is installed again and the graph rebuilt.
    m_render->Close();
    m_camera = InstallCamera("camera.txt", description);
    ASSERT_TRUE(m_render->BuildGraph(Webcam(L"Dialog Camera").get()));
    m_keying = FakeKeyingFilter::Create();
    // The graph holds its own reference to the fake. m_keying keeps the concrete type so TakeCalls
    // can read m_calls.
    m_render->m_pKeyingFilter = ComPtr<IBaseFilter>::AddRef(m_keying.Get());
    // Drops the camera lines logged while the graph was built.
    TakeCameraLog();
}

std::vector<std::string> SettingsDialogEnvironment::TakeCalls()
{
    // exchange returns the recorded calls and leaves an empty list, so each call yields only the
    // calls since the previous one.
    return std::exchange(m_keying->m_calls, {});
}

std::string SettingsDialogEnvironment::SettingsFile() const
{
    std::ifstream in(
        std::filesystem::path(platform::ToUtf8(m_settings->GetFilePath(m_settings->sSettingsName))),
        std::ios::binary);
    std::ostringstream bytes;
    // For a missing file nothing is copied, so the result is an empty string.
    bytes << in.rdbuf();
    return bytes.str();
}

std::string SettingsDialogEnvironment::FileValue(const std::string& key) const
{
    std::istringstream lines(SettingsFile());
    for (std::string line; std::getline(lines, line);) {
        // The blank after key keeps a key from matching a longer one that starts with it.
        if (line.rfind(key + " ", 0) == 0) {
            const size_t end = line.rfind(';');
            // The cut is at the last ';', so inner semicolons stay. For "sMessageText Stored 1;"
            // the ';' is at 21, giving substr(13, 8) = "Stored 1".
            return line.substr(key.size() + 1, end == std::string::npos ? std::string::npos : end - key.size() - 1);
        }
    }
    // "(none)" differs from an empty value, such as the one left after an empty text is taken
    // over.
    return "(none)";
}

int SettingsDialogEnvironment::SliderPos(CDialog& dialog, int id)
{
    // Null when the control is missing or not a slider. The failed expectation is recorded and -1
    // is returned.
    auto* slider = dynamic_cast<CSliderCtrl*>(dialog.GetDlgItem(id));
    EXPECT_NE(slider, nullptr) << id;
    return slider != nullptr ? slider->GetPos() : -1;
}

bool SettingsDialogEnvironment::Checked(CDialog& dialog, int id)
{
    // BST_INDETERMINATE counts as unchecked.
    return dialog.IsDlgButtonChecked(id) == BST_CHECKED;
}

void SettingsDialogEnvironment::Type(CDialog& dialog, int id, const std::string& text)
{
    CWnd* edit = dialog.GetDlgItem(id);
    ASSERT_NE(edit, nullptr);
    auto* line = qobject_cast<QLineEdit*>(edit->Widget());
    ASSERT_NE(line, nullptr);
    line->setFocus();
    // Focus, then the caret moved to the end without selecting, so keyClicks appends to the
    // existing text.
    line->end(false);
    QTest::keyClicks(line, QString::fromStdString(text));
}

std::wstring SettingsDialogEnvironment::EditText(CDialog& dialog, int id)
{
    CString text;
    dialog.GetDlgItemText(id, text);
    return text.Str();
}

} // namespace testapp
