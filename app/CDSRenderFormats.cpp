// The webcam's frame sizes and the choice of its capture format.
#include "app/CDSRender.h"

#include "platform/dshow/Capture.h"
#include "platform/dshow/MediaTypes.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

namespace {

struct MediaTypeDeleter {
    void operator()(AM_MEDIA_TYPE* type) const { DeleteMediaType(type); }
};
using OwnedMediaType = std::unique_ptr<AM_MEDIA_TYPE, MediaTypeDeleter>;

// Calls visit with each of the pin's types in order until it returns false; nothing when the
// pin cannot enumerate them.
template <class Visit>
void ForEachMediaType(IPin* pin, Visit visit)
{
    ComPtr<IEnumMediaTypes> types;
    if (!pin || FAILED(pin->EnumMediaTypes(types.Receive())) || !types)
        return;
    AM_MEDIA_TYPE* fetched = nullptr;
    while (types->Next(1, &fetched, nullptr) == S_OK && fetched) {
        OwnedMediaType type(std::exchange(fetched, nullptr));
        if (!visit(type))
            return;
    }
}

} // namespace

void CDSRender::CollectFormats(int32_t* widths, int32_t* heights, int32_t* count)
{
    *count = 0;
    ForEachMediaType(m_pWebcamOutPin.Get(), [&](const OwnedMediaType& type) {
        const VIDEOINFOHEADER* info = VideoInfoOf(*type);
        if (!info)
            return true;
        const int32_t width = info->bmiHeader.biWidth;
        const int32_t height = info->bmiHeader.biHeight;
        for (int32_t i = 0; i < *count; ++i) {
            if (widths[i] == width && heights[i] == height)
                return true;
        }
        if (*count < kMaxFormats) {
            widths[*count] = width;
            heights[*count] = height;
            ++*count;
        }
        return true;
    });
}

HRESULT SelectCaptureFormat(int32_t width, int32_t height, IPin* pin)
{
    // Distances in 64 bits: sizes far apart never wrap into a near one. No size 100000 or more
    // away is ever the best, so without a nearer one there is none (not a size of 0 x 0).
    int64_t bestDistance = 100000;
    std::optional<std::pair<int32_t, int32_t>> best;
    ForEachMediaType(pin, [&](const OwnedMediaType& type) {
        if (const VIDEOINFOHEADER* info = VideoInfoOf(*type)) {
            const int64_t distance = std::abs(int64_t {info->bmiHeader.biWidth} - width)
                + std::abs(int64_t {info->bmiHeader.biHeight} - height);
            if (distance < bestDistance) {
                bestDistance = distance;
                best.emplace(info->bmiHeader.biWidth, info->bmiHeader.biHeight);
            }
        }
        return true;
    });

    // Only the first type of the nearest size is considered, and only with a bit rate.
    OwnedMediaType chosen;
    ForEachMediaType(pin, [&](OwnedMediaType& type) {
        const VIDEOINFOHEADER* info = VideoInfoOf(*type);
        if (!best || !info || std::make_pair(info->bmiHeader.biWidth, info->bmiHeader.biHeight) != *best)
            return true;
        if (info->dwBitRate != 0)
            chosen = std::move(type);
        return false;
    });

    ComPtr<IAMStreamConfig> config;
    if (FAILED(QueryTo(pin, config)) || !config)
        return E_NOINTERFACE;
    int capabilities = 0;
    int capabilitySize = 0;
    HRESULT hr = config->GetNumberOfCapabilities(&capabilities, &capabilitySize);
    if (FAILED(hr))
        return hr;
    if (capabilitySize == sizeof(VIDEO_STREAM_CONFIG_CAPS)) {
        for (int i = 0; i < capabilities; ++i) {
            VIDEO_STREAM_CONFIG_CAPS caps {};
            AM_MEDIA_TYPE* type = nullptr;
            hr = config->GetStreamCaps(i, &type, reinterpret_cast<BYTE*>(&caps));
            OwnedMediaType freed(type);
        }
        if (FAILED(hr))
            return hr;
    }
    if (!chosen)
        return S_FALSE;
    return config->SetFormat(chosen.get());
}
