#pragma once
// A video input device's name as its property bag holds it.
#include "platform/com/Moniker.h"

#include <string>

// The device's "FriendlyName" up to its first zero character, or empty when the bag or the
// name cannot be read.
std::wstring ReadFriendlyName(IMoniker* moniker);
