#pragma once
// What the settings dialogs share: the graph object and the settings record they borrow from
// the owner, applying and saving the record after each accepted change, and the sliders and
// check boxes that each edit one field of the record. A helper layer with no runtime class and
// no message map of its own: the dialogs name CDialogEx as their base in both. User-interface
// thread only.
#include "app/CSettings.h"
#include "app/SliderPosition.h"
#include "platform/mfc/CDialog.h"

#include <cstddef>

class CDSRender;

class SettingsDialog : public CDialogEx {
public:
    // Borrowed from the owner, set before DoModal: a built graph with its keying filter, and
    // the record that graph applies.
    CDSRender* m_pDSRender = nullptr;
    CSettings* m_pSettings = nullptr;

protected:
    explicit SettingsDialog(UINT templateId) : CDialogEx(templateId) { }

    // A slider of Dialog and the record field its position is.
    template <class Dialog> struct SliderBinding {
        int id;
        CSliderCtrl Dialog::*slider;
        LONG CSettings::*field;
    };
    // A check box of Dialog and the record field its state is (1 checked, 0 not).
    template <class Dialog> struct CheckBinding {
        int id;
        CButton Dialog::*box;
        BYTE CSettings::*field;
    };

    // Binds each slider and check box of the tables to its control.
    template <class Dialog, size_t S, size_t C>
    void BindControls(CDataExchange* pDX, const SliderBinding<Dialog> (&sliders)[S],
        const CheckBinding<Dialog> (&checks)[C])
    {
        Dialog& dialog = static_cast<Dialog&>(*this);
        for (const auto& binding : sliders)
            DDX_Control(pDX, binding.id, dialog.*binding.slider);
        for (const auto& binding : checks)
            DDX_Control(pDX, binding.id, dialog.*binding.box);
    }

    // The record into the controls of the tables: each slider gets the range 0 to maximum
    // (not redrawn), its field's value as position and, when tickFrequency is not 0, ticks that
    // far apart; each check box is checked when its field is not 0.
    template <class Dialog, size_t S, size_t C>
    void ShowFields(const SliderBinding<Dialog> (&sliders)[S], int maximum, int tickFrequency,
        const CheckBinding<Dialog> (&checks)[C])
    {
        Dialog& dialog = static_cast<Dialog&>(*this);
        for (const auto& binding : sliders) {
            CSliderCtrl& slider = dialog.*binding.slider;
            slider.SetRange(0, maximum, FALSE);
            slider.SetPos(static_cast<int>(m_pSettings->*binding.field));
            if (tickFrequency != 0)
                slider.SetTicFreq(tickFrequency);
        }
        for (const auto& binding : checks)
            (dialog.*binding.box).SetCheck(m_pSettings->*binding.field != 0 ? BST_CHECKED : BST_UNCHECKED);
    }

    // For a page step or a thumb movement of one of sliders, stores the position in the
    // slider's field and gives true; every other notification (arrow keys, Home, End, the end
    // of a drag, another control) only moves the thumb and gives false.
    template <class Dialog, size_t N>
    bool StoreSliderPosition(const SliderBinding<Dialog> (&sliders)[N], UINT code, UINT position,
        CScrollBar* scrollBar)
    {
        const int id = scrollBar != nullptr ? scrollBar->GetDlgCtrlID() : 0;
        for (const auto& binding : sliders) {
            if (binding.id != id)
                continue;
            const std::optional<int> accepted
                = AcceptedSliderPosition(code, position, static_cast<Dialog&>(*this).*binding.slider);
            if (accepted)
                m_pSettings->*binding.field = *accepted;
            return accepted.has_value();
        }
        return false;
    }

    // The state of check box id of checks into its field.
    template <class Dialog, size_t N> void StoreCheck(const CheckBinding<Dialog> (&checks)[N], int id)
    {
        Dialog& dialog = static_cast<Dialog&>(*this);
        for (const auto& binding : checks) {
            if (binding.id == id)
                m_pSettings->*binding.field = (dialog.*binding.box).GetCheck() == BST_CHECKED ? 1 : 0;
        }
    }

    // The record to the keying filter and the camera, then to its settings file.
    void ApplyAndSave();
};
