/*
 * Holds the one step the settings dialogs share. Save reports no failure, so the graph can keep
 * values that its file lacks.
 */
#include "app/SettingsDialog.h"

#include "app/CDSRender.h"

void SettingsDialog::ApplyAndSave()
{
    m_pDSRender->ApplySettings(m_pSettings);
    m_pSettings->Save();
}
