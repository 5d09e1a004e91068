#pragma once
// The keying filter's property page "Special Effects": ten effect choices and the effect's
// start and length. Only the effect choice reaches the filter (GetEffect, SetEffect); the two
// times stay in the page, starting from the values the filter reads from the profile.
// User-interface thread only.
#include "filter/IIPEffect.h"
#include "platform/strmbase/CBasePropertyPage.h"

class CEZrgb24Properties : public CBasePropertyPage {
public:
    // The creation function of the server's "Special Effects" row.
    static CUnknown* CreateInstance(IUnknown* outer, HRESULT* hr);
    ~CEZrgb24Properties() override;

    // Takes the object's IIPEffect (E_NOINTERFACE without one) and its effect choice.
    HRESULT OnConnect(IUnknown* object) override;
    HRESULT OnDisconnect() override;
    // Fills the edits ("%f") and checks the chosen effect's radio button.
    HRESULT OnActivate() override;
    HRESULT OnDeactivate() override;
    // Reads the controls, then SetEffect with the choice; E_POINTER without a filter.
    HRESULT OnApplyChanges() override;
    // Any control's WM_COMMAND marks the page dirty once the controls hold its values.
    INT_PTR OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    explicit CEZrgb24Properties(IUnknown* outer);
    // Takes the edits' times when both are accepted and the first checked radio button.
    void ReadControls();

    BOOL m_bControlsReady = FALSE;
    int32_t m_effectChoice = 0;
    double m_startSeconds;
    double m_lengthSeconds;
    IIPEffect* m_pEffect = nullptr;
};
