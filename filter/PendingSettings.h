#pragma once
// What the setters of IIPEffect store for the next frame. The user interface writes it under a
// small lock held only for the copy; each frame takes it over at its start under the same
// lock, so a frame works with one consistent set of values and a setter never waits for a
// frame (which may itself wait minutes for the background message box).
#include "filter/KeyingSettings.h"

#include <cstdint>
#include <string>

struct PendingSettings {
    // SetBackground: the values, and whether they changed since the last frame took them.
    bool backgroundChanged = false;
    std::wstring backgroundPath;
    std::wstring fallbackPath;
    bool scrollBackground = false;
    bool showOnlyBackground = false;
    int32_t backgroundZoom = 100;
    int32_t backgroundUpDown = 100;
    int32_t backgroundRightLeft = 100;

    // SetMessage.
    bool messageChanged = false;
    std::wstring messageText;
    int32_t messageColorIndex = 0;
    bool showMessage = false;
    bool mirrorMessage = false;

    // SetKeying.
    bool keyingChanged = false;
    KeyingSettings keying;
};
