/*
 * Defines the help dialog's and the About box's templates and the help dialog's loading page. The
 * registration function hands these to the dialog library together with the help pages, inside a
 * guard that runs it once.
 */
#include "app/HelpAndAboutResources.h"

#include "app/res/HelpPages.h"
#include "platform/mfc/CDHtmlDialog.h"

namespace {

using mfc::ControlKind;

const mfc::ControlTemplate kAboutControls[] = {
    {IDC_STATIC, ControlKind::Picture, L"", 14, 14, 21, 20, SS_ICON, kApplicationIcon},
    {IDC_STATIC, ControlKind::StaticText, L"PellixDemo, Version 1.0", 42, 14, 114, 8, SS_NOPREFIX},
    {IDC_STATIC, ControlKind::StaticText, L"Green-screen virtual webcam", 42, 26, 114, 8, 0},
    {IDOK, ControlKind::PushButton, L"OK", 113, 41, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};

// Registered as HTML resource 144, the help dialog's IDH, and shown until the page at m_url
// replaces it.
constexpr const wchar_t* kLoadingPage
    = L"<html><body id=\"HtmlDialog\" style=\"background-color: LIGHTGREY\">"
      L"Please wait while the Software loads</body></html>";

} // namespace

const mfc::DialogTemplate kHelpDialogTemplate {148, L"TarnwickWebcam Help", 310, 177, L"MS Shell Dlg", 8,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, {}};
const mfc::DialogTemplate kAboutDialogTemplate {100, L"About PellixDemo", 170, 62, L"MS Shell Dlg", 8,
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, kAboutControls};

void RegisterHelpAndAboutResources()
{
    // A function-local static is initialized exactly once, even when callers race, so the lambda's
    // registrations happen on the first call only.
    static const bool registered = [] {
        mfc::RegisterDialogTemplates({&kHelpDialogTemplate, &kAboutDialogTemplate});
        mfc::RegisterHtmlResource(144, kLoadingPage);
        RegisterHelpPages();
        return true;
    }();
    (void)registered;
}
