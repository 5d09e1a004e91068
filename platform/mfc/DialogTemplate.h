#pragma once
// Resources as data: dialog templates (one table per dialog: ids, kinds, texts, styles and
// positions in dialog units), string tables and pictures. A program registers its resources
// once at start-up (a table per module); dialogs, LoadString and LoadIcon look them up by
// identifier. User-interface thread only.
#include "platform/mfc/AfxTypes.h"

#include <functional>
#include <initializer_list>
#include <span>

class QImage;

namespace mfc {

enum class ControlKind {
    PushButton,     // BS_DEFPUSHBUTTON marks the default button
    CheckBox,       // BS_AUTOCHECKBOX or BS_CHECKBOX
    RadioButton,    // BS_AUTORADIOBUTTON or BS_RADIOBUTTON; WS_GROUP starts a group
    GroupBox,
    StaticText,     // SS_NOPREFIX keeps '&' as it is
    Picture,        // SS_BITMAP or SS_ICON; the text is unused, imageId names the picture
    Edit,
    DropDownList,   // the height is that of the dropped list
    Slider,         // TBS_AUTOTICKS with TBS_TOP draws ticks above the channel
};

struct ControlTemplate {
    int id;         // IDC_STATIC (-1) for controls that are never named
    ControlKind kind;
    const wchar_t* text;
    int x, y, cx, cy; // dialog units
    DWORD style;    // WS_TABSTOP, WS_GROUP, WS_DISABLED and the kind's own bits
    UINT imageId = 0;
};

struct DialogTemplate {
    UINT id;
    const wchar_t* caption;
    int cx, cy;     // client size in dialog units
    const wchar_t* fontFace;
    int pointSize;
    DWORD style;    // WS_MINIMIZEBOX, WS_THICKFRAME, WS_CHILD, WS_SYSMENU ...
    DWORD exStyle;
    std::span<const ControlTemplate> controls;
};

struct StringResource {
    UINT id;
    const wchar_t* text;
};

// A picture of the program's own, drawn on demand at its size in pixels.
struct ImageResource {
    UINT id;
    int width, height;
    std::function<void(QImage&)> draw;
};

// Adds resources; a later registration of the same identifier replaces the earlier one.
void RegisterDialogTemplates(std::initializer_list<const DialogTemplate*> templates);
void RegisterStrings(std::span<const StringResource> strings);
void RegisterImage(ImageResource image);

const DialogTemplate* FindDialogTemplate(UINT id);
// The push button marked BS_DEFPUSHBUTTON, else IDOK: where Enter goes from a control that is no
// push button.
int DefaultButtonId(const DialogTemplate& dialog);
// Null when the string is not registered.
const wchar_t* FindString(UINT id);
// Null when the picture is not registered.
const ImageResource* FindImage(UINT id);

} // namespace mfc
