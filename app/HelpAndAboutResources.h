#pragma once
// The resources of the help dialog and the About box: templates 148 and 100, the help
// dialog's first page, HTML resource 144, and the help pages it shows.
#include "platform/mfc/DialogTemplate.h"

// The About box's icon control shows the application's icon.
inline constexpr UINT kApplicationIcon = 140;

// Registers them (once; later calls change nothing).
void RegisterHelpAndAboutResources();

extern const mfc::DialogTemplate kHelpDialogTemplate;
extern const mfc::DialogTemplate kAboutDialogTemplate;
