#pragma once
// The dialog framework in one include: application, dialogs, controls, message boxes, file
// dialog, painting and the start-up calls that have nothing to do here.
#include "platform/mfc/AfxStartup.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/DeviceContext.h"
#include "platform/mfc/DialogTemplate.h"
