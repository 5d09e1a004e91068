/*
 * Implements ScriptedFilter, the pins it owns, and list enumerators for its pins and media types.
 * A pin has no reference count of its own: its AddRef and Release go to the owning filter, which
 * holds the pins in unique_ptrs and destroys them with itself. Connections are negotiated from the
 * output side, where Connect offers each of its subtypes in order to the receiving pin's
 * ReceiveConnection, which accepts only a subtype on its own list. Stop, Pause and Run all pass
 * through Enter, which logs the call, runs the pause callback and applies any forced Run result.
 */
#include "tests/platform/dshow/ScriptedFilter.h"

#include "platform/com/ComApi.h"
#include "platform/dshow/DshowResults.h"
#include "platform/dshow/Graph.h"
#include "tests/support/CountedObject.h"

#include <algorithm>
#include <cwchar>

namespace {

// Only the major type, subtype and format type are set; everything else is value-initialised, so
// there is no format block.
AM_MEDIA_TYPE VideoType(const GUID& subtype)
{
    AM_MEDIA_TYPE type {};
    type.majortype = MEDIATYPE_Video;
    type.subtype = subtype;
    type.formattype = FORMAT_None;
    return type;
}

// Enumerates a fixed list; pins are handed out with a reference, media types as copies.
template <class Interface, class Item> class ListEnumerator : public testsupport::CountedObject<Interface> {
public:
    explicit ListEnumerator(std::vector<Item> items)
        : m_items(std::move(items))
    {
    }
    // This is a template so that one body serves both item kinds, and Give picks the conversion.
    // With three items, position 2 and count 2, one item is given, fetched becomes 1 and the
    // result is S_FALSE.
    template <class Out> HRESULT Next(ULONG count, Out* out, ULONG* fetched)
    {
        ULONG given = 0;
        for (; given < count && m_position < m_items.size(); ++given)
            out[given] = Give(m_items[m_position++]);
        if (fetched)
            *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        // Clamped so that skipping past the end leaves the position at the end.
        m_position = std::min(m_items.size(), m_position + count);
        return S_OK;
    }
    HRESULT Reset() override
    {
        m_position = 0;
        return S_OK;
    }
    HRESULT Clone(Interface**) override { return E_NOTIMPL; }

private:
    static IPin* Give(IPin* pin)
    {
        pin->AddRef();
        return pin;
    }
    // A fresh media type is allocated on every call, so the caller owns each one it receives.
    static AM_MEDIA_TYPE* Give(const GUID& subtype)
    {
        const AM_MEDIA_TYPE type = VideoType(subtype);
        return CreateMediaType(&type);
    }

    std::vector<Item> m_items;
    size_t m_position = 0;
};

class PinEnumerator final : public ListEnumerator<IEnumPins, IPin*> {
public:
    using ListEnumerator::ListEnumerator;
    // A member template cannot be virtual, so the interface's Next is overridden here with its
    // concrete signature and forwarded to the template.
    HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) override
    {
        return ListEnumerator::Next(count, pins, fetched);
    }
};

class TypeEnumerator final : public ListEnumerator<IEnumMediaTypes, GUID> {
public:
    using ListEnumerator::ListEnumerator;
    HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override
    {
        return ListEnumerator::Next(count, types, fetched);
    }
};

} // namespace

class ScriptedPin final : public IPin {
public:
    ScriptedPin(ScriptedFilter& filter, PinSpec spec)
        : m_filter(filter)
        , m_spec(std::move(spec))
    {
    }

    const PinSpec& Spec() const { return m_spec; }
    void SetSubtypes(std::vector<GUID> subtypes) { m_spec.subtypes = std::move(subtypes); }
    bool Takes(const GUID& subtype) const
    {
        return std::find(m_spec.subtypes.begin(), m_spec.subtypes.end(), subtype) != m_spec.subtypes.end();
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid != IID_IUnknown && riid != IID_IPin)
            return E_NOINTERFACE;
        *ppv = static_cast<IPin*>(this);
        AddRef();
        return S_OK;
    }
    // Every reference taken on a pin keeps its filter alive, and the pin lives exactly as long as
    // that filter.
    ULONG AddRef() override { return m_filter.AddRef(); }
    ULONG Release() override { return m_filter.Release(); }

    // Only outputs start a connection. A given type narrows the search to its own subtype;
    // otherwise the first subtype the receiver accepts wins. With {RGB32, RGB24} and a receiver
    // taking only RGB24, the first offer fails and the second connects at RGB24.
    HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* type) override
    {
        if (m_spec.direction != PINDIR_OUTPUT)
            return E_UNEXPECTED;
        if (m_peer)
            return VFW_E_ALREADY_CONNECTED;
        for (const GUID& subtype : m_spec.subtypes) {
            if (type && type->subtype != subtype)
                continue;
            const AM_MEDIA_TYPE offer = VideoType(subtype);
            if (receivePin->ReceiveConnection(this, &offer) == S_OK) {
                m_peer = ComPtr<IPin>::AddRef(receivePin);
                m_subtype = subtype;
                return S_OK;
            }
        }
        return VFW_E_NO_ACCEPTABLE_TYPES;
    }
    HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override
    {
        if (m_peer)
            return VFW_E_ALREADY_CONNECTED;
        // An output pin refuses as a type mismatch. The type is read without a null check, so
        // callers must pass one.
        if (m_spec.direction != PINDIR_INPUT || !Takes(type->subtype))
            return VFW_E_TYPE_NOT_ACCEPTED;
        m_peer = ComPtr<IPin>::AddRef(connector);
        m_subtype = type->subtype;
        return S_OK;
    }
    // Clears only this side; the peer keeps its own link to this pin until it is disconnected as
    // well. S_FALSE means nothing was connected.
    HRESULT Disconnect() override
    {
        if (!m_peer)
            return S_FALSE;
        m_peer.Reset();
        return S_OK;
    }
    // The copy adds a reference that Detach hands to the caller; an unconnected pin hands back
    // null.
    HRESULT ConnectedTo(IPin** pin) override
    {
        *pin = ComPtr<IPin>(m_peer).Detach();
        return m_peer ? S_OK : VFW_E_NOT_CONNECTED;
    }
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) override
    {
        if (!m_peer)
            return VFW_E_NOT_CONNECTED;
        *type = VideoType(m_subtype);
        return S_OK;
    }
    // The caller receives a reference on the filter. The name is cut to MAX_PIN_NAME - 1
    // characters and always terminated.
    HRESULT QueryPinInfo(PIN_INFO* info) override
    {
        info->pFilter = &m_filter;
        m_filter.AddRef();
        info->dir = m_spec.direction;
        std::wcsncpy(info->achName, m_spec.name.c_str(), MAX_PIN_NAME - 1);
        info->achName[MAX_PIN_NAME - 1] = 0;
        return S_OK;
    }
    HRESULT QueryDirection(PIN_DIRECTION* direction) override
    {
        *direction = m_spec.direction;
        return S_OK;
    }
    HRESULT QueryId(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT QueryAccept(const AM_MEDIA_TYPE* type) override { return Takes(type->subtype) ? S_OK : S_FALSE; }
    // Input pins enumerate nothing, so a connection is driven by the output's list, which gives
    // its subtypes in preference order.
    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override
    {
        *types
            = new TypeEnumerator(m_spec.direction == PINDIR_OUTPUT ? m_spec.subtypes : std::vector<GUID> {});
        return S_OK;
    }
    HRESULT EndOfStream() override { return S_OK; }
    HRESULT BeginFlush() override { return S_OK; }
    HRESULT EndFlush() override { return S_OK; }
    HRESULT NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return S_OK; }

private:
    // The filter owns this pin and destroys it only when the filter itself is destroyed.
    ScriptedFilter& m_filter;
    PinSpec m_spec;
    ComPtr<IPin> m_peer;
    GUID m_subtype = GUID_NULL;
};

ComPtr<ScriptedFilter> ScriptedFilter::Create(
    std::string name, const std::vector<PinSpec>& pins, std::shared_ptr<Log> log)
{
    ComPtr<ScriptedFilter> filter
        = ComPtr<ScriptedFilter>::Adopt(new ScriptedFilter(std::move(name), std::move(log)));
    for (const PinSpec& spec : pins)
        filter->m_pins.push_back(std::make_unique<ScriptedPin>(*filter.Get(), spec));
    return filter;
}

ScriptedFilter::ScriptedFilter(std::string name, std::shared_ptr<Log> log)
    : m_name(std::move(name))
    , m_log(std::move(log))
{
}

ScriptedFilter::~ScriptedFilter() = default;

// at throws std::out_of_range for a bad index. The pointer returned carries no added reference.
IPin* ScriptedFilter::Pin(size_t index) const
{
    return m_pins.at(index).get();
}

// An existing connection keeps its subtype; the change applies from the next Connect or
// ReceiveConnection.
void ScriptedFilter::SetSubtypes(size_t pin, std::vector<GUID> subtypes)
{
    m_pins.at(pin)->SetSubtypes(std::move(subtypes));
}

HRESULT ScriptedFilter::QueryInterface(REFIID riid, void** ppv)
{
    if (riid != IID_IUnknown && riid != IID_IBaseFilter && riid != IID_IMediaFilter && riid != IID_IPersist) {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    *ppv = static_cast<IBaseFilter*>(this);
    AddRef();
    return S_OK;
}

ULONG ScriptedFilter::Release()
{
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT ScriptedFilter::GetClassID(CLSID* clsid)
{
    *clsid = CLSID_NULL;
    return S_OK;
}

// The log entry is written before the pause callback and the forced Run result are applied. A
// failed Run is therefore still logged while m_state keeps its earlier value, and the pause
// callback sees the state from before the Pause.
HRESULT ScriptedFilter::Enter(FILTER_STATE state, const char* what)
{
    if (m_log)
        m_log->push_back(m_name + ":" + what);
    if (state == State_Paused && m_onPause)
        m_onPause();
    if (state == State_Running && FAILED(m_runResult))
        return m_runResult;
    m_state = state;
    return S_OK;
}

HRESULT ScriptedFilter::GetState(DWORD, FILTER_STATE* state)
{
    *state = m_state;
    return S_OK;
}

HRESULT ScriptedFilter::SetSyncSource(IReferenceClock* clock)
{
    m_clock = ComPtr<IReferenceClock>::AddRef(clock);
    return S_OK;
}

HRESULT ScriptedFilter::GetSyncSource(IReferenceClock** clock)
{
    *clock = ComPtr<IReferenceClock>(m_clock).Detach();
    return S_OK;
}

// The enumerator holds plain pointers and adds a reference to each pin only as Next hands it out.
HRESULT ScriptedFilter::EnumPins(IEnumPins** pins)
{
    std::vector<IPin*> list;
    for (const auto& pin : m_pins)
        list.push_back(pin.get());
    *pins = new PinEnumerator(std::move(list));
    return S_OK;
}

HRESULT ScriptedFilter::FindPin(LPCWSTR id, IPin** pin)
{
    for (const auto& candidate : m_pins) {
        if (candidate->Spec().name == id) {
            *pin = candidate.get();
            candidate->AddRef();
            return S_OK;
        }
    }
    *pin = nullptr;
    return VFW_E_NOT_FOUND;
}

// The name is whatever JoinFilterGraph gave, cut like pin names. The caller gets a reference on
// the graph when there is one.
HRESULT ScriptedFilter::QueryFilterInfo(FILTER_INFO* info)
{
    std::wcsncpy(info->achName, m_joinedName.c_str(), MAX_FILTER_NAME - 1);
    info->achName[MAX_FILTER_NAME - 1] = 0;
    info->pGraph = m_graph;
    if (m_graph)
        m_graph->AddRef();
    return S_OK;
}

HRESULT ScriptedFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name)
{
    // The graph is kept without a reference. Leaving a graph passes null, which clears it, and a
    // null name becomes empty.
    m_graph = graph;
    m_joinedName = name ? name : L"";
    return S_OK;
}

HRESULT ScriptedFilter::QueryVendorInfo(LPWSTR*)
{
    return E_NOTIMPL;
}
