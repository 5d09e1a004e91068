/*
 * Makes the template of dialog 102 visible to other files as an extern.
 */
#pragma once
#include "platform/mfc/DialogTemplate.h"

extern const mfc::DialogTemplate kDialog102;
