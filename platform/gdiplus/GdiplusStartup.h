#pragma once
// Start-up and shutdown of the library. Starts are counted: every GdiplusStartup needs its own
// GdiplusShutdown, and the library stays usable until the last one. A Bitmap, FontFamily or
// Font made while it is not started fails with GdiplusNotInitialized.
#include "platform/gdiplus/GdiplusTypes.h"
#include "platform/gdiplus/Status.h"

namespace Gdiplus {

using DebugEventProc = void (*)(INT level, char* message);
using NotificationHookProc = Status (*)(ULONG_PTR* token);
using NotificationUnhookProc = void (*)(ULONG_PTR token);

struct GdiplusStartupInput {
    GdiplusStartupInput() = default;

    UINT32 GdiplusVersion = 1;
    DebugEventProc DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};

// Filled only when the caller suppresses the background thread; the library has none, so the
// hooks do nothing.
struct GdiplusStartupOutput {
    NotificationHookProc NotificationHook = nullptr;
    NotificationUnhookProc NotificationUnhook = nullptr;
};

// [any thread] Version 1 only (UnsupportedGdiplusVersion otherwise). token must not be null;
// output may be null unless the background thread is suppressed.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
// [any thread] Ends one start; a token that no start gave, or a second shutdown with the
// same token, is ignored.
void GdiplusShutdown(ULONG_PTR token);

} // namespace Gdiplus
