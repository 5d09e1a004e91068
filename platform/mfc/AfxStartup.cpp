/*
 * Defines the runtime-class records that DECLARE_DYNAMIC declares for both visual-manager classes.
 */
#include "platform/mfc/AfxStartup.h"

IMPLEMENT_DYNAMIC(CMFCVisualManager, CObject)
IMPLEMENT_DYNAMIC(CMFCVisualManagerWindows, CMFCVisualManager)
