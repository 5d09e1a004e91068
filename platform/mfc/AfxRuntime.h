#pragma once
// The user interface's process-wide set-up, shared by the program's entry point and the tests:
// numbers in the "C" locale whatever locale Qt switched to, one widget style everywhere, and
// message boxes shown through Qt. Call after the QApplication exists, on its thread.
#include "platform/mfc/AfxTypes.h"

void AfxStartUserInterface();
// Before the QApplication ends.
void AfxEndUserInterface();

// Ends the process at once with code (standard streams flushed; no destructors run).
[[noreturn]] void ExitProcess(UINT code);
