#pragma once
// Registers (or unregisters) every class of g_Templates with COM, and each filter among them
// with the filter mapper, for the library this code is linked into. The mapper is asked only
// when a class has registration data, so a server of plain classes (the filter mapper's own
// among them) needs none. [any thread; initialises COM on it while the mapper is asked]
#include "platform/com/ComTypes.h"

HRESULT AMovieDllRegisterServer2(BOOL registering);
