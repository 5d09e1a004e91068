#pragma once
// An enumerator over a fixed list of monikers. One thread at a time per enumerator; clones
// share the list, never the position.
#include "platform/com/ComObject.h"
#include "platform/com/Moniker.h"

#include <memory>
#include <vector>

namespace platform {

class MonikerEnumerator : public ComObject<IEnumMoniker> {
public:
    using List = std::vector<ComPtr<IMoniker>>;

    // Gives a new enumerator (one reference, for the caller) over monikers.
    static IEnumMoniker* Create(List monikers);

    HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumMoniker** clone) override;

private:
    MonikerEnumerator(std::shared_ptr<const List> list, size_t position);

    std::shared_ptr<const List> m_list;
    size_t m_position;
};

} // namespace platform
