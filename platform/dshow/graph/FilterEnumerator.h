#pragma once
// Enumerates the filters a graph held when the enumerator was made.
#include "platform/dshow/Graph.h"
#include "platform/dshow/graph/ServerObject.h"

#include <vector>

namespace graphserver {

class FilterEnumerator final : public IEnumFilters, private ServerObject {
public:
    explicit FilterEnumerator(std::vector<ComPtr<IBaseFilter>> filters, size_t position = 0)
        : m_filters(std::move(filters))
        , m_position(position)
    {
    }

    // The thread that owns the enumerator.
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return AddReference(); }
    ULONG Release() override { return ReleaseReference(); }
    HRESULT Next(ULONG count, IBaseFilter** filters, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumFilters** clone) override;

private:
    std::vector<ComPtr<IBaseFilter>> m_filters;
    size_t m_position;
};

} // namespace graphserver
