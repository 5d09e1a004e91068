/*
 * Runs the main dialog on the kit with the kit demo commands' controls added below template 102,
 * and routes its kit calls through RecordingControl once the dialog is up. KitDemoCommandsTest
 * registers the widened template in SetUp and puts template 102 back in TearDown. Started must
 * come first in each script: it inserts the recorder and points the dialog's render setup clock at
 * NoWait. Tests then read the noted calls from m_spy and steer the application count and event
 * refusal through its atomic fields.
 */
#pragma once
// The main dialog on the real kit through a test template that carries the kit demo commands'
// controls (template 102 has none of them), with a recording stand-in between the dialog and
// the kit's control interface that passes every call on and notes it.
#include "app/SetupClock.h"
#include "app/res/Dialog102.h"
#include "kit/KitClasses.h"
#include "platform/com/ComApi.h"
#include "platform/dshow/FilterMapper.h"
#include "tests/app/MainDialogEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace testapp {

// Camera description that SetUp writes to studio.txt and installs.
inline constexpr const char* kStudio = "name Studio Camera\nformat YUY2 160 120 30\n";
inline constexpr const wchar_t* kSecondKitDevice = L"Virtual Camera 2";

// Template 102 with the kit demo commands' controls below it.
inline std::vector<mfc::ControlTemplate> KitControls()
{
    using mfc::ControlKind;
    // Template 102's controls come first and the kit controls follow. Each kit y is measured from
    // top, template 102's height; the lowest control ends at top + 58 + 14 = top + 72, inside the
    // 80 units SetUp adds to cy.
    std::vector<mfc::ControlTemplate> controls(kDialog102.controls.begin(), kDialog102.controls.end());
    const int top = kDialog102.cy;
    const mfc::ControlTemplate kit[] = {
        {IDC_COMBO_KIT_CAMERA, ControlKind::DropDownList, L"", 7, top + 4, 120, 60, CBS_DROPDOWNLIST | WS_TABSTOP},
        {IDC_STATIC_KIT_CAMERA, ControlKind::StaticText, L"", 132, top + 6, 120, 8, 0},
        {IDC_COMBO_MODE, ControlKind::DropDownList, L"", 7, top + 22, 60, 60, CBS_DROPDOWNLIST | WS_TABSTOP},
        {IDC_BUTTON_PICK_IMAGE, ControlKind::PushButton, L"Background", 72, top + 22, 50, 14, WS_TABSTOP},
        {IDC_STATIC_BACKGROUND_FILE, ControlKind::StaticText, L"", 127, top + 25, 80, 8, 0},
        {IDC_BUTTON_IDLE_IMAGE, ControlKind::PushButton, L"Idle", 7, top + 40, 50, 14, WS_TABSTOP},
        {IDC_STATIC_IDLE_FILE, ControlKind::StaticText, L"", 62, top + 43, 80, 8, 0},
        {IDC_STATIC_APPLICATION_COUNT, ControlKind::StaticText, L"", 147, top + 43, 140, 8, 0},
        {IDC_BUTTON_SNAPSHOT, ControlKind::PushButton, L"Snapshot", 7, top + 58, 50, 14, WS_TABSTOP},
        {IDC_CHECK_KIT_MIRROR, ControlKind::CheckBox, L"Mirror", 62, top + 60, 40, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
        {IDC_CHECK_OPTION_B, ControlKind::CheckBox, L"B", 107, top + 60, 30, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
        {IDC_CHECK_OPTION_C, ControlKind::CheckBox, L"C", 142, top + 60, 30, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
        {IDC_BUTTON_APPLY_OUTPUT_SIZE, ControlKind::PushButton, L"Size", 177, top + 58, 50, 14, WS_TABSTOP},
    };
    controls.insert(controls.end(), std::begin(kit), std::end(kit));
    return controls;
}

// Passes every call on to the kit and notes it; the count it gives can be made up.
class RecordingControl final : public IPellixControl {
public:
    RecordingControl(IPellixControl* kit, const CPellixDemoDlg& dialog) : m_kit(ComPtr<IPellixControl>::AddRef(kit)), m_dialog(dialog) { }

    // Goes straight to the kit, so calls made through an interface obtained here are not noted.
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return m_kit->QueryInterface(riid, ppv); }
    // Counts only the recorder's own references. They never reach the kit, and reaching zero
    // deletes nothing, since m_spyObject owns the object.
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0) {
            // The dialog lets go of the kit: its notification thread must be over by now.
            threadGoneAtRelease = m_dialog.m_notifyThread == nullptr;
            released = true;
        }
        return left;
    }

    HRESULT SelectDevice(LPCWSTR name) override { return Note(L"SelectDevice " + std::wstring(name ? name : L"(null)"), m_kit->SelectDevice(name)); }
    HRESULT SetOutputFormat(int w, int h, int fps, int format, int bottomUp) override
    {
        // Example: 160, 120, 30, format 2, bottomUp 0 is noted as "SetOutputFormat 160 120 30 2
        // 0".
        std::wstring call = L"SetOutputFormat";
        for (int value : {w, h, fps, format, bottomUp})
            call += L" " + std::to_wstring(value);
        return Note(call, m_kit->SetOutputFormat(w, h, fps, format, bottomUp));
    }
    HRESULT SetMode(int mode) override { return Note(L"SetMode " + std::to_wstring(mode), m_kit->SetMode(mode)); }
    HRESULT SetMirror(int mirror) override { return Note(L"SetMirror " + std::to_wstring(mirror), m_kit->SetMirror(mirror)); }
    HRESULT SetOptionB(int on) override { return Note(L"SetOptionB " + std::to_wstring(on), m_kit->SetOptionB(on)); }
    HRESULT SetOptionC(int on) override { return Note(L"SetOptionC " + std::to_wstring(on), m_kit->SetOptionC(on)); }
    HRESULT SetNotifyEvent(LONGLONG event) override
    {
        // With refuseEvents set, a nonzero event never reaches the kit and is noted as
        // "SetNotifyEvent event failed", because E_HANDLE is a failure code; clearing with 0 still
        // goes through.
        if (event != 0 && refuseEvents)
            return Note(L"SetNotifyEvent event", E_HANDLE);
        // Only whether the event is zero is noted, not its value; kitEvent keeps the last nonzero
        // event and is left as it was by 0.
        const HRESULT hr
            = Note(event != 0 ? L"SetNotifyEvent event" : L"SetNotifyEvent 0", m_kit->SetNotifyEvent(event));
        // Told only once the call is noted: a test that waits for the event then finds it in Calls.
        if (event != 0)
            kitEvent = event;
        return hr;
    }
    HRESULT GetApplicationCount(int* count) override
    {
        // Not noted, so it never shows in Calls. The kit is always asked first. When madeUpCount
        // differs from kKitCount and count is not null, madeUpCount replaces the kit's answer and
        // the kit's HRESULT is kept: madeUpCount 3 gives 3 even if the kit failed.
        const HRESULT hr = m_kit->GetApplicationCount(count);
        if (const int made = madeUpCount; made != kKitCount && count)
            *count = made;
        return hr;
    }
    HRESULT SaveSnapshot(LPCWSTR path) override { return Note(L"SaveSnapshot " + std::wstring(path), m_kit->SaveSnapshot(path)); }
    HRESULT SetIdleImage(LPCWSTR path) override { return Note(L"SetIdleImage " + std::wstring(path), m_kit->SetIdleImage(path)); }

    // Hands over the calls noted since the previous Calls and empties the record, so a second
    // Calls right after the first returns an empty list.
    std::vector<std::wstring> Calls()
    {
        std::lock_guard lock(m_lock);
        return std::exchange(m_calls, {});
    }

    // The madeUpCount value that lets the kit's own count through.
    static constexpr int kKitCount = -1000;
    std::atomic<int> madeUpCount {kKitCount};
    std::atomic<LONGLONG> kitEvent {0};
    // Events are refused as the kit refuses a handle that names none.
    std::atomic<bool> refuseEvents {false};
    bool released = false;
    bool threadGoneAtRelease = false;

private:
    // Appends " failed" to the text of a failing call, as in "SetMode 2 failed", and returns hr
    // unchanged, so the dialog sees what the kit answered.
    HRESULT Note(std::wstring call, HRESULT hr)
    {
        std::lock_guard lock(m_lock);
        m_calls.push_back(call + (SUCCEEDED(hr) ? L"" : L" failed"));
        return hr;
    }

    ComPtr<IPellixControl> m_kit;
    const CPellixDemoDlg& m_dialog;
    // Starts at 1, the one reference Started hands to the dialog through Adopt.
    std::atomic<ULONG> m_references {1};
    std::mutex m_lock;
    std::vector<std::wstring> m_calls;
};

// Adds each requested wait to slept and returns at once, so tests can check the total time the
// dialog asked to wait.
class NoWait final : public SetupClock {
public:
    void Sleep(int milliseconds) override { slept += milliseconds; }
    int slept = 0;
};

class KitDemoCommandsTest : public MainDialogEnvironment {
protected:
    void SetUp() override
    {
        MainDialogEnvironment::SetUp();
        // The widened template replaces template 102 in the registry until TearDown registers 102
        // again.
        m_controls = KitControls();
        m_template = kDialog102;
        m_template.cy += 80;
        m_template.controls = m_controls;
        mfc::RegisterDialogTemplates({&m_template});
        InstallCamera("studio.txt", kStudio);
    }
    void TearDown() override
    {
        // The dialog goes first because it still holds the recorder through m_pPellixControl, and
        // the recorder's last Release reads the dialog; the recorder must therefore outlive it.
        m_dialog.reset();
        m_spyObject.reset();
        mfc::RegisterDialogTemplates({&kDialog102});
        MainDialogEnvironment::TearDown();
    }

    CPellixDemoDlg& Dialog() { return *m_dialog; }
    // Waits for the dialog, then puts the recording stand-in between it and the kit.
    mfc::test::Script& Started(mfc::test::Script& script)
    {
        return script.WaitFor([] { return mfc::test::ActiveDialog() != nullptr; }, "dialog 102").Then([this] {
            // The recorder is built from the dialog's current kit pointer before that pointer is
            // replaced. When the dialog releases its reference, the count reaches zero and
            // released is set.
            m_spyObject = std::make_unique<RecordingControl>(Dialog().m_pPellixControl.Get(), Dialog());
            m_spy = m_spyObject.get();
            Dialog().m_pPellixControl = ComPtr<IPellixControl>::Adopt(m_spy);
            // From here the dialog's render setup sleeps only add to m_clock.slept.
            Dialog().m_dsRender.m_pSetupClock = &m_clock;
        });
    }
    mfc::test::Script& Choose(mfc::test::Script& script, int button, std::optional<std::filesystem::path> answer)
    {
        // Click, wait for the file dialog, answer it, then wait until it has closed, so the next
        // step sees the dialog after the choice.
        return script.Then([this, button] { mfc::test::Click(Dialog(), button); })
            .WaitFor(mfc::test::IsFileDialogOpen, "the file dialog")
            .Then([answer] { mfc::test::AnswerFileDialog(answer); })
            .WaitFor([] { return !mfc::test::IsFileDialogOpen(); }, "the file dialog to close");
    }
    std::wstring Text(int id)
    {
        CString text;
        Dialog().GetDlgItemText(id, text);
        return text.Str();
    }
    CComboBox& List(int id) { return *dynamic_cast<CComboBox*>(Dialog().GetDlgItem(id)); }
    void RegisterSecondKitDevice()
    {
        ComPtr<IFilterMapper2> mapper;
        ASSERT_EQ(CoCreateInstance(CLSID_FilterMapper2, mapper), S_OK);
        // Registers kSecondKitDevice as a video input device with CLSID_VirtualCameraSource,
        // version 1 data with no pins and merit MERIT_DO_NOT_USE. A failing ASSERT_EQ returns from
        // this method only.
        REGFILTER2 data {1, MERIT_DO_NOT_USE, 0, nullptr};
        ASSERT_EQ(mapper->RegisterFilter(CLSID_VirtualCameraSource, kSecondKitDevice, nullptr,
                      &CLSID_VideoInputDeviceCategory, kSecondKitDevice, &data),
            S_OK);
    }

    std::vector<mfc::ControlTemplate> m_controls;
    mfc::DialogTemplate m_template {kDialog102};
    // Counted by the dialog, owned here.
    std::unique_ptr<RecordingControl> m_spyObject;
    // Points into m_spyObject; null until Started runs.
    RecordingControl* m_spy = nullptr;
    NoWait m_clock;
};

} // namespace testapp
