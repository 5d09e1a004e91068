#include "tests/app/StandInKitRenderer.h"

namespace testapp {

StandInKitRenderer::StandInKitRenderer(ComPtr<IBaseFilter> filter)
    : m_sink(testfilters::RecordingSink::Create())
    , m_filter(std::move(filter))
{
}

ComPtr<StandInKitRenderer> StandInKitRenderer::Create(ComPtr<IBaseFilter> filter)
{
    // Adopt takes over the count of 1 the object starts with, so no further AddRef is needed.
    return ComPtr<StandInKitRenderer>::Adopt(new StandInKitRenderer(std::move(filter)));
}

HRESULT StandInKitRenderer::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IPellixControl) {
        *ppv = static_cast<IPellixControl*>(this);
        AddRef();
        return S_OK;
    }
    if (riid == IID_IBaseFilter)
        return m_filter ? m_filter->QueryInterface(riid, ppv) : m_sink->QueryInterface(riid, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG StandInKitRenderer::Release()
{
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT StandInKitRenderer::GetApplicationCount(int* count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

} // namespace testapp
