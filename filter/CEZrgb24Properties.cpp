/*
 * Property page for picking the filter's effect and editing its start and length times in seconds.
 * Its dialog and title string are built from the tables below and registered once with the
 * framework. OnConnect takes the filter's IIPEffect and reads the current effect, OnActivate fills
 * the controls, and any WM_COMMAND after that marks the page dirty. OnDeactivate and
 * OnApplyChanges read the controls back, and only OnApplyChanges sends the effect through
 * SetEffect. The times stay in the page and are shown again on the next activation.
 */
#include "filter/CEZrgb24Properties.h"

#include "filter/EffectTiming.h"
#include "platform/mfc/CDialog.h"

#include <cmath>
#include <new>
#include <optional>

namespace {

constexpr int kPageTemplate = 101;
constexpr int kTitleString = 1015;
constexpr int kFirstEffect = 1002;
constexpr int kLastEffect = 1011;
constexpr int kStartEdit = 1012;
constexpr int kLengthEdit = 1014;
// Ten million 100 ns units make one second.
constexpr double kUnitsPerSecond = 10000000.0;

using mfc::ControlKind;
// Radio ids run from kFirstEffect to kLastEffect, and the checked button's id is the value handed
// to SetEffect.
const mfc::ControlTemplate kControls[] = {
    {IDC_STATIC, ControlKind::GroupBox, L"Special Effect", 4, 10, 115, 95, 0},
    {1002, ControlKind::RadioButton, L"Emboss", 57, 70, 44, 14, BS_AUTORADIOBUTTON},
    {1003, ControlKind::RadioButton, L"Grey", 57, 54, 44, 14, BS_AUTORADIOBUTTON},
    {1004, ControlKind::RadioButton, L"Blur", 57, 38, 44, 14, BS_AUTORADIOBUTTON},
    {1005, ControlKind::RadioButton, L"Posterize", 57, 22, 44, 14, BS_AUTORADIOBUTTON},
    {1006, ControlKind::RadioButton, L"XOR", 11, 86, 41, 14, BS_AUTORADIOBUTTON},
    {1007, ControlKind::RadioButton, L"Darken", 11, 70, 41, 14, BS_AUTORADIOBUTTON},
    {1008, ControlKind::RadioButton, L"Blue", 11, 54, 41, 14, BS_AUTORADIOBUTTON},
    {1009, ControlKind::RadioButton, L"Green", 11, 38, 41, 14, BS_AUTORADIOBUTTON},
    {1010, ControlKind::RadioButton, L"Red", 11, 22, 41, 14, BS_AUTORADIOBUTTON},
    {1011, ControlKind::RadioButton, L"No Effects", 57, 88, 47, 10, BS_AUTORADIOBUTTON},
    {IDC_STATIC, ControlKind::GroupBox, L"Timing", 125, 23, 87, 51, 0},
    {kStartEdit, ControlKind::Edit, L"", 165, 34, 40, 13, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {kLengthEdit, ControlKind::Edit, L"", 165, 53, 40, 13, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {IDC_STATIC, ControlKind::StaticText, L"&Start", 132, 37, 25, 9, WS_GROUP},
    {IDC_STATIC, ControlKind::StaticText, L"&Length", 132, 55, 25, 9, WS_GROUP},
};
const mfc::DialogTemplate kPageDialog {
    kPageTemplate, L"", 215, 120, L"MS Shell Dlg", 8, WS_CHILD | WS_VISIBLE, 0, kControls};
const mfc::StringResource kStrings[] = {{kTitleString, L"Special Effects"}};

// The page's resources in this server's own copy of the framework.
void RegisterPageResources()
{
    // A function-local static runs its initializer once, even when pages are created on several
    // threads.
    static const bool registered = [] {
        mfc::RegisterDialogTemplates({&kPageDialog});
        mfc::RegisterStrings(kStrings);
        return true;
    }();
    (void)registered;
}

// Seconds of an edit, truncated to whole 100 ns units; nullopt for a time that is no finite
// number or whose 100 ns count leaves the 64-bit range, which the page refuses as it refuses a
// negative time. Text that is no number reads as 0.
std::optional<double> ReadSeconds(const CDialog& page, int id)
{
    CString text;
    page.GetDlgItemText(id, text);
    // For example, 1.23456789 s gives 12345678.9 units, truncated to 12345678, which returns
    // 1.2345678 s.
    const double units = ParseSeconds(text) * kUnitsPerSecond;
    if (!std::isfinite(units) || std::fabs(units) >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<double>(static_cast<int64_t>(units)) / kUnitsPerSecond;
}

CString FormatSeconds(double seconds)
{
    CString text;
    // %f keeps six decimals, so 1.2345678 shows as 1.234568.
    text.Format(L"%f", seconds);
    return text;
}

} // namespace

CUnknown* CEZrgb24Properties::CreateInstance(IUnknown* outer, HRESULT* hr)
{
    auto* page = new (std::nothrow) CEZrgb24Properties(outer);
    if (!page && hr)
        *hr = E_OUTOFMEMORY;
    return page;
}

// The times start from the same stored values the filter reads, until the page reads its controls.
CEZrgb24Properties::CEZrgb24Properties(IUnknown* outer)
    : CBasePropertyPage(nullptr, outer, kPageTemplate, kTitleString)
    , m_startSeconds(static_cast<double>(ReadEffectTiming(kEffectStartKey, kEffectStartDefault)) / kUnitsPerSecond)
    , m_lengthSeconds(static_cast<double>(ReadEffectTiming(kEffectLengthKey, kEffectLengthDefault)) / kUnitsPerSecond)
{
    RegisterPageResources();
}

CEZrgb24Properties::~CEZrgb24Properties()
{
    if (m_pEffect)
        m_pEffect->Release();
}

HRESULT CEZrgb24Properties::OnConnect(IUnknown* object)
{
    if (!object)
        return E_POINTER;
    if (m_pEffect) {
        m_pEffect->Release();
        m_pEffect = nullptr;
    }
    // On success the page holds one reference from QueryInterface until OnDisconnect, the next
    // OnConnect or the destructor.
    if (FAILED(object->QueryInterface(IID_IIPEffect, reinterpret_cast<void**>(&m_pEffect)))) {
        m_pEffect = nullptr;
        return E_NOINTERFACE;
    }
    if (!m_pEffect)
        return E_FAIL;
    // If GetEffect fails, the previous choice stays.
    m_pEffect->GetEffect(&m_effectChoice);
    m_bControlsReady = FALSE;
    return S_OK;
}

HRESULT CEZrgb24Properties::OnDisconnect()
{
    if (m_pEffect) {
        m_pEffect->Release();
        m_pEffect = nullptr;
    }
    return S_OK;
}

HRESULT CEZrgb24Properties::OnActivate()
{
    m_Dlg->SetDlgItemText(kLengthEdit, FormatSeconds(m_lengthSeconds));
    m_Dlg->SetDlgItemText(kStartEdit, FormatSeconds(m_startSeconds));
    m_Dlg->CheckRadioButton(kFirstEffect, kLastEffect, m_effectChoice);
    // Set last: filling the edits and buttons sends WM_COMMAND notifications, which must not mark
    // the page dirty.
    m_bControlsReady = TRUE;
    return S_OK;
}

HRESULT CEZrgb24Properties::OnDeactivate()
{
    m_bControlsReady = FALSE;
    ReadControls();
    return S_OK;
}

HRESULT CEZrgb24Properties::OnApplyChanges()
{
    ReadControls();
    if (!m_pEffect)
        return E_POINTER;
    m_pEffect->SetEffect(m_effectChoice);
    return S_OK;
}

INT_PTR CEZrgb24Properties::OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COMMAND)
        return CBasePropertyPage::OnReceiveMessage(window, message, wParam, lParam);
    if (m_bControlsReady) {
        m_bDirty = TRUE;
        if (m_pPageSite)
            m_pPageSite->OnStatusChange(PROPPAGESTATUS_DIRTY);
    }
    // Every WM_COMMAND is reported as handled; none reaches the base page.
    return 1;
}

void CEZrgb24Properties::ReadControls()
{
    if (!m_Dlg)
        return;
    const std::optional<double> length = ReadSeconds(*m_Dlg, kLengthEdit);
    const std::optional<double> start = ReadSeconds(*m_Dlg, kStartEdit);
    // Both times must parse and be non-negative, or both keep their old values; "-1" or a time
    // over about 922 billion seconds leaves them unchanged.
    if (start && length && *start >= 0 && *length >= 0) {
        m_startSeconds = *start;
        m_lengthSeconds = *length;
    }
    // The first checked id wins; with none checked, the choice stays as it was.
    for (int id = kFirstEffect; id <= kLastEffect; ++id) {
        if (m_Dlg->IsDlgButtonChecked(id) == BST_CHECKED) {
            m_effectChoice = id;
            break;
        }
    }
}
