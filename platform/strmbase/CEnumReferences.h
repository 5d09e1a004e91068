#pragma once
// Enumerates a list of references taken when the enumerator was made: Enum is the enumerator
// interface (IEnumPins, IEnumFilters), Item the interface it hands out. A clone copies the list
// and the position. [any thread, one at a time]
#include "platform/strmbase/CUnknown.h"

#include <new>
#include <vector>

template <class Enum, class Item> class CEnumReferences : public CUnknown, public Enum {
public:
    using List = std::vector<ComPtr<Item>>;

    explicit CEnumReferences(List items, size_t position = 0)
        : CUnknown(L"Reference enumerator", nullptr)
        , m_items(std::move(items))
        , m_position(position)
    {
    }

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == InterfaceId<Enum>::value)
            return GetInterface(static_cast<Enum*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    // Up to count references, each one for the caller; S_FALSE when fewer were left. fetched
    // may be NULL only when count is 1.
    HRESULT Next(ULONG count, Item** items, ULONG* fetched) override
    {
        if (!items)
            return E_POINTER;
        if (!fetched && count != 1)
            return E_INVALIDARG;
        ULONG done = 0;
        for (; done < count && m_position < m_items.size(); ++done, ++m_position)
            items[done] = ComPtr<Item>(m_items[m_position]).Detach();
        if (fetched)
            *fetched = done;
        return done == count ? S_OK : S_FALSE;
    }
    // S_FALSE, at the end, when fewer than count were left.
    HRESULT Skip(ULONG count) override
    {
        const size_t left = m_items.size() - m_position;
        if (count > left) {
            m_position = m_items.size();
            return S_FALSE;
        }
        m_position += count;
        return S_OK;
    }
    HRESULT Reset() override
    {
        m_position = 0;
        return S_OK;
    }
    HRESULT Clone(Enum** clone) override
    {
        if (!clone)
            return E_POINTER;
        auto* copy = new (std::nothrow) CEnumReferences(m_items, m_position);
        if (!copy) {
            *clone = nullptr;
            return E_OUTOFMEMORY;
        }
        return GetInterface(static_cast<Enum*>(copy), reinterpret_cast<void**>(clone));
    }

private:
    const List m_items;
    size_t m_position;
};
