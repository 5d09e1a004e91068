#pragma once
// Registers (or unregisters) every class of g_Templates with COM, and each filter among them
// with the filter mapper, for the library this code is linked into. [any thread; initialises
// COM on it for the duration]
#include "platform/com/ComTypes.h"

HRESULT AMovieDllRegisterServer2(BOOL registering);
