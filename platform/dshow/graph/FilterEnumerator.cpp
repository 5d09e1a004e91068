/*
 * Hands out references from a fixed filter list with a cursor. Next, Skip and Reset move the
 * cursor, and Clone copies both the list and the cursor position.
 */
#include "platform/dshow/graph/FilterEnumerator.h"

namespace graphserver {

HRESULT FilterEnumerator::QueryInterface(REFIID riid, void** ppv)
{
    return AnswerInterface<FilterEnumerator, IEnumFilters>(this, riid, ppv);
}

HRESULT FilterEnumerator::Next(ULONG count, IBaseFilter** filters, ULONG* fetched)
{
    // fetched may be null only when a single filter is asked for.
    if (!filters || (count > 1 && !fetched))
        return E_POINTER;
    ULONG given = 0;
    while (given < count && m_position < m_filters.size())
        filters[given++] = ComPtr<IBaseFilter>(m_filters[m_position++]).Detach();
    if (fetched)
        *fetched = given;
    return given == count ? S_OK : S_FALSE;
}

HRESULT FilterEnumerator::Skip(ULONG count)
{
    const size_t left = m_filters.size() - m_position;
    // Skipping past the end parks the cursor at the end and reports S_FALSE.
    if (count > left) {
        m_position = m_filters.size();
        return S_FALSE;
    }
    m_position += count;
    return S_OK;
}

HRESULT FilterEnumerator::Reset()
{
    m_position = 0;
    return S_OK;
}

HRESULT FilterEnumerator::Clone(IEnumFilters** clone)
{
    if (!clone)
        return E_POINTER;
    *clone = new FilterEnumerator(m_filters, m_position);
    return S_OK;
}

} // namespace graphserver
