/*
 * Appends menu items in order; a separator drops its id and text, and a null text becomes empty.
 */
#include "platform/mfc/CMenu.h"

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCTSTR text)
{
    if ((flags & MF_SEPARATOR) != 0)
        m_items.push_back({MF_SEPARATOR, 0, {}});
    else
        m_items.push_back({flags, id, text != nullptr ? text : L""});
    return TRUE;
}
