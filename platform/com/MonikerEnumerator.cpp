/*
 * Hands out monikers from a shared, immutable list, each enumerator keeping its own position.
 * Create wraps a list and starts at position 0. Next and Skip advance the position but never past
 * the list's end. Reset goes back to 0. Clone shares the list and copies the current position.
 */
#include "platform/com/MonikerEnumerator.h"

#include <algorithm>
#include <new>

namespace platform {

MonikerEnumerator::MonikerEnumerator(std::shared_ptr<const List> list, size_t position)
    : m_list(std::move(list))
    , m_position(position)
{
}

IEnumMoniker* MonikerEnumerator::Create(List monikers)
{
    return new MonikerEnumerator(std::make_shared<const List>(std::move(monikers)), 0);
}

HRESULT MonikerEnumerator::Next(ULONG count, IMoniker** monikers, ULONG* fetched)
{
    // fetched may be left out only for a single moniker, as IEnumMoniker allows.
    if (!monikers || (!fetched && count != 1))
        return E_POINTER;
    ULONG given = 0;
    // Stops at count or at the list's end. Each moniker handed out gets its own AddRef, so the
    // caller releases it.
    for (; given < count && m_position < m_list->size(); ++given, ++m_position) {
        monikers[given] = (*m_list)[m_position].Get();
        monikers[given]->AddRef();
    }
    if (fetched)
        *fetched = given;
    return given == count ? S_OK : S_FALSE;
}

HRESULT MonikerEnumerator::Skip(ULONG count)
{
    // Next and Skip never move m_position past size(), so this cannot wrap. Example: size 5,
    // position 3, Skip(4) leaves position 5 and gives S_FALSE.
    const size_t left = m_list->size() - m_position;
    m_position += std::min<size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
}

HRESULT MonikerEnumerator::Reset()
{
    m_position = 0;
    return S_OK;
}

HRESULT MonikerEnumerator::Clone(IEnumMoniker** clone)
{
    if (!clone)
        return E_POINTER;
    *clone = new (std::nothrow) MonikerEnumerator(m_list, m_position);
    return *clone ? S_OK : E_OUTOFMEMORY;
}

} // namespace platform
