#pragma once
// A menu as the framework's users build it: a list of items with command identifiers. The
// system menu of a window is one (CWnd::GetSystemMenu), shown as the window's context menu.
#include "platform/mfc/AfxTypes.h"

#include <string>
#include <vector>

class CMenu {
public:
    struct Item {
        UINT flags;
        UINT_PTR id;
        std::wstring text;
    };

    // MF_STRING with its id and text, or MF_SEPARATOR.
    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCTSTR text = nullptr);
    int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
    const std::vector<Item>& Items() const { return m_items; }

private:
    std::vector<Item> m_items;
};
