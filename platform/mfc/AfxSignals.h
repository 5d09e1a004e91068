#pragma once
// The signals a session sends a program it wants gone (SIGTERM at logout or from kill, SIGINT
// from the terminal, SIGHUP when the terminal goes) end it as the main window's close box
// does. The handler only writes the signal into a pipe; the user-interface thread reads it
// from the event loop and closes the main window there.
#include "platform/mfc/AfxTypes.h"

// Installs the handlers, once; after the QApplication exists, on its thread.
void AfxCloseOnSignals();
