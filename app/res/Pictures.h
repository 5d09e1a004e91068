#pragma once
// The application's own pictures: the program icon and the three bitmaps of dialog 102.
#include "platform/mfc/DialogTemplate.h"

// Registers icon 140 and bitmaps 153, 157 and 158.
void RegisterAppPictures();
