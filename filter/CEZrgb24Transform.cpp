// The frame path from the input sample to the output sample: one copy, then the frame work
// in place on the copy.
#include "filter/CEZrgb24.h"

#include <algorithm>
#include <cstring>

namespace {

// A flag's answer carried over: S_OK sets it, S_FALSE clears it, anything else is unexpected.
template <typename Setter> HRESULT CopyFlag(HRESULT answer, Setter set)
{
    if (answer == S_OK)
        set(TRUE);
    else if (answer == S_FALSE)
        set(FALSE);
    else
        return E_UNEXPECTED;
    return S_OK;
}

} // namespace

HRESULT CEZrgb24::Transform(IMediaSample* input, IMediaSample* output)
{
    if (!input || !output)
        return E_POINTER;
    const HRESULT hr = CopySample(input, output);
    if (FAILED(hr))
        return hr;
    return ProcessFrame(output);
}

HRESULT CEZrgb24::CopySample(IMediaSample* source, IMediaSample* destination)
{
    if (!source || !destination)
        return E_POINTER;

    BYTE* from = nullptr;
    BYTE* to = nullptr;
    source->GetPointer(&from);
    destination->GetPointer(&to);
    // A source larger than the destination buffer gives what fits: the frame work then sees a
    // buffer too small for the frame and leaves it alone.
    const LONG length = std::clamp<LONG>(source->GetActualDataLength(), 0, destination->GetSize());
    if (length > 0 && from && to)
        std::memcpy(to, from, size_t(length));

    REFERENCE_TIME start, stop;
    if (source->GetTime(&start, &stop) == S_OK)
        destination->SetTime(&start, &stop);
    LONGLONG mediaStart, mediaStop;
    if (source->GetMediaTime(&mediaStart, &mediaStop) == S_OK)
        destination->SetMediaTime(&mediaStart, &mediaStop);

    HRESULT hr = CopyFlag(source->IsSyncPoint(), [&](BOOL on) { destination->SetSyncPoint(on); });
    if (FAILED(hr))
        return hr;
    AM_MEDIA_TYPE* type = nullptr;
    source->GetMediaType(&type);
    destination->SetMediaType(type);
    if (type)
        DeleteMediaType(type);
    hr = CopyFlag(source->IsPreroll(), [&](BOOL on) { destination->SetPreroll(on); });
    if (FAILED(hr))
        return hr;
    hr = CopyFlag(source->IsDiscontinuity(), [&](BOOL on) { destination->SetDiscontinuity(on); });
    if (FAILED(hr))
        return hr;

    destination->SetActualDataLength(length);
    return S_OK;
}
