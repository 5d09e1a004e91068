/*
 * Implements the run-time class checks and the message-map lookup. IsDerivedFrom follows the
 * base-class records by pointer. DispatchToMap walks the maps from the object's own class toward
 * CCmdTarget, whose map is empty and has no base, and runs the first entry that matches.
 */
#include "platform/mfc/MessageMap.h"

const CRuntimeClass CObject::classCObject{"CObject", nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // Records compare by address, so a class counts as derived from itself; the walk stops at
    // CObject's record, whose base is null.
    for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass) {
        if (c == base)
            return true;
    }
    return false;
}

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
    static const AFX_MSGMAP map{nullptr, entries};
    return &map;
}

bool CCmdTarget::DispatchToMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
        // Each table ends in a row with a null handler, the row END_MESSAGE_MAP adds.
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->handler != nullptr; ++entry) {
            if (entry->message != message)
                continue;
            // Command ids compare as the 16-bit word the notification carries.
            if (message == WM_COMMAND
                && (entry->code != HIWORD(wParam) || static_cast<WORD>(entry->id) != LOWORD(wParam)))
                continue;
            // The walk stops at the first match, so a derived class's entry shadows a base class's
            // entry for the same message.
            const LRESULT answer = entry->handler(this, wParam, lParam);
            if (result != nullptr)
                *result = answer;
            return true;
        }
    }
    return false;
}
