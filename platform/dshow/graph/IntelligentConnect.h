#pragma once
// Completes a connection the two pins cannot make directly, or renders an output pin, by
// inserting registered filters of the default category: best merit first, never one of merit
// MERIT_DO_NOT_USE or less, only those with an input that takes one of the output's types.
// Whatever an attempt inserted is removed again when the attempt fails. UI thread.
#include "platform/dshow/Graph.h"
#include "platform/dshow/graph/FilterRegistry.h"

#include <functional>
#include <vector>

namespace graphserver {

// The edits intelligent connection makes to the graph it completes. The graph calls it from
// inside one of its own operations, so these act without taking the graph's operation lock.
class GraphEditor {
public:
    virtual HRESULT AddFilterHeld(IBaseFilter* filter, LPCWSTR name) = 0;
    virtual HRESULT RemoveFilterHeld(IBaseFilter* filter) = 0;
    virtual HRESULT ConnectDirectHeld(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT DisconnectHeld(IPin* pin) = 0;

protected:
    ~GraphEditor() = default;
};

class IntelligentConnect {
public:
    // Reads the registered candidates once for this connection.
    explicit IntelligentConnect(GraphEditor& graph);

    // The two pins have already failed to connect directly. VFW_E_CANNOT_CONNECT when no
    // chain of registered filters joins them.
    HRESULT Connect(IPin* output, IPin* input);
    // VFW_E_CANNOT_RENDER when no chain of registered filters ends in renderers.
    HRESULT Render(IPin* output);

private:
    // Completes the chain from a filter just inserted and connected.
    using Finish = std::function<HRESULT(IBaseFilter* inserted)>;

    // depth: the filters inserted so far on the way from the first output pin.
    HRESULT ConnectAt(IPin* output, IPin* input, int depth);
    HRESULT ConnectThrough(IPin* output, IPin* input, int depth);
    HRESULT RenderAt(IPin* output, int depth);
    HRESULT ThroughCandidates(IPin* output, bool needsOutput, const Finish& finish);
    void RollBack(size_t keep);

    GraphEditor& m_graph;
    std::vector<platform::RegisteredFilter> m_candidates;
    // The filters inserted so far, in order, so a failed attempt removes exactly its own.
    std::vector<ComPtr<IBaseFilter>> m_inserted;
};

} // namespace graphserver
