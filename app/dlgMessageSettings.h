#pragma once
// The "Message Dialog" (template 132): the text laid over the picture in a coloured band, the
// band's colour and the switches for showing and mirroring it. Every change marks the message
// changed, applies the record to the keying filter and saves it. Typed text is taken over by
// "Change Text", "Show Message", Done, Esc and the close box; Enter closes without taking it
// over. User-interface thread only.
#include "app/SettingsDialog.h"

class dlgMessageSettings : public SettingsDialog {
    DECLARE_DYNAMIC(dlgMessageSettings)
public:
    dlgMessageSettings();
    ~dlgMessageSettings() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnBnClickedShowMessage();
    void OnBnClickedChangeText();
    // Done, Esc and the close box: the text is taken over, then the dialog ends.
    void OnBnClickedDone();
    void OnBnClickedBlue();
    void OnBnClickedRed();
    void OnBnClickedBlack();
    void OnBnClickedMirrorMessage();
    DECLARE_MESSAGE_MAP()

private:
    // The edit's whole text into the record, applied and saved.
    void TakeOverText();
    // Checks the button of colorIndex alone, then stores, saves and applies the colour.
    void ChooseColor(LONG colorIndex);

    CEdit m_editMessage;
    CButton m_checkShowMessage;
    CButton m_radioBlue;
    CButton m_radioRed;
    CButton m_radioBlack;
    CButton m_checkMirrorMessage;
};
