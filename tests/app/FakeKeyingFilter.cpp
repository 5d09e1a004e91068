/*
 * Create gives a ComPtr to a new filter, and QueryInterface answers IIPEffect from the filter
 * itself, passing every other request to CBaseFilter. SetBackground, SetMessage and SetKeying each
 * turn their arguments into one line of blank-separated text and hand it to Record. Record appends
 * the line to m_calls and then tells m_onCall. StartMeasurement asks the script for a measurement
 * and keeps it, and GetMeasurement answers from that measurement on every poll until the next
 * start.
 */
#include "tests/app/FakeKeyingFilter.h"

#include "platform/com/Text.h"

namespace testapp {

namespace {

std::string Text(BSTR text)
{
    // A null BSTR is recorded as "(null)", so it reads differently from an empty text.
    return text ? platform::ToUtf8(text) : "(null)";
}

} // namespace

FakeKeyingFilter::FakeKeyingFilter(Script script)
    : CBaseFilter(L"Fake keying filter", nullptr, &m_lock, CLSID_KeyingFilter)
    , m_script(std::move(script))
{
}

ComPtr<FakeKeyingFilter> FakeKeyingFilter::Create(Script script)
{
    return ComPtr<FakeKeyingFilter>::AddRef(new FakeKeyingFilter(std::move(script)));
}

HRESULT FakeKeyingFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    // With a null ppv the request goes to CBaseFilter instead.
    if (ppv && riid == IID_IIPEffect)
        return GetInterface(static_cast<IIPEffect*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

void FakeKeyingFilter::Record(std::string call)
{
    m_calls.push_back(std::move(call));
    // The callback runs after the append, so m_calls already holds the call it is told.
    if (m_onCall)
        m_onCall(m_calls.back());
}

HRESULT FakeKeyingFilter::GetEffect(int32_t* effect)
{
    *effect = 1008;
    return S_OK;
}

HRESULT FakeKeyingFilter::SetBackground(BSTR path, BSTR fallbackPath, uint8_t scroll, uint8_t showOnlyBackground,
    int32_t zoom, int32_t upDown, int32_t rightLeft)
{
    // std::to_string promotes uint8_t to int, so a scroll of 1 is written "1", not a control
    // character.
    Record("SetBackground " + Text(path) + " " + Text(fallbackPath) + " " + std::to_string(scroll) + " "
        + std::to_string(showOnlyBackground) + " " + std::to_string(zoom) + " " + std::to_string(upDown) + " "
        + std::to_string(rightLeft));
    return S_OK;
}

HRESULT FakeKeyingFilter::SetMessage(BSTR text, int32_t colorIndex, uint8_t show, uint8_t mirror)
{
    Record("SetMessage " + Text(text) + " " + std::to_string(colorIndex) + " " + std::to_string(show)
        + " " + std::to_string(mirror));
    return S_OK;
}

HRESULT FakeKeyingFilter::StartMeasurement()
{
    ++m_measurementsStarted;
    // Each start replaces the kept measurement. With no script, or a script that gives nothing,
    // every poll until the next start answers S_FALSE.
    m_pending = m_script ? m_script() : std::nullopt;
    return S_OK;
}

HRESULT FakeKeyingFilter::GetMeasurement(int32_t* entropy, int32_t* red, int32_t* green, int32_t* blue, double* reserved)
{
    // The same kept measurement answers every poll. Green and the reserved value are always zero.
    if (!m_pending)
        return S_FALSE;
    *entropy = m_pending->entropy;
    *red = m_pending->red;
    *green = 0;
    *blue = m_pending->blue;
    *reserved = 0.0;
    return S_OK;
}

HRESULT FakeKeyingFilter::SetKeying(int32_t restoreBlack, int32_t restoreWhite, int32_t removeGreen,
    int32_t removeGreenSpill, uint8_t useKey, uint8_t showSelectedAreas, int32_t clipLeft, int32_t clipRight,
    uint8_t deNoise)
{
    Record("SetKeying " + std::to_string(restoreBlack) + " " + std::to_string(restoreWhite) + " "
        + std::to_string(removeGreen) + " " + std::to_string(removeGreenSpill) + " " + std::to_string(useKey) + " "
        + std::to_string(showSelectedAreas) + " " + std::to_string(clipLeft) + " " + std::to_string(clipRight) + " "
        + std::to_string(deNoise));
    return S_OK;
}

} // namespace testapp
