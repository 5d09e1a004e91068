#pragma once
// An event object: set, reset, waited for. A manual-reset event releases every wait and stays
// set; an auto-reset event releases one wait and clears itself. [any thread]
#include "platform/kernel/HandleTable.h"

#include <condition_variable>
#include <mutex>

namespace platform {

class KernelEvent final : public KernelObject {
public:
    KernelEvent(bool manualReset, bool initialState)
        : m_manualReset(manualReset)
        , m_set(initialState)
    {
    }

    void Set();
    void Reset();
    bool Wait(DWORD milliseconds) override;

private:
    const bool m_manualReset;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_set;
};

} // namespace platform
