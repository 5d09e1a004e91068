#pragma once
// A transform filter for tests and benchmarks that passes every frame through unchanged, into
// one output buffer of the input's sample size.
#include "platform/strmbase/CTransformFilter.h"

namespace testfilters {

inline constexpr CLSID CLSID_CopyTransform {
    0x3c1d8a55, 0x7f0e, 0x4b6a, {0x9d, 0x21, 0x50, 0x8e, 0x7a, 0x11, 0xc4, 0x03}};

class CopyTransform : public CTransformFilter {
public:
    CopyTransform();

    HRESULT CheckInputType(const CMediaType* type) override;
    HRESULT CheckTransform(const CMediaType* input, const CMediaType* output) override;
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
    // [streaming thread]
    HRESULT Transform(IMediaSample* input, IMediaSample* output) override;
};

} // namespace testfilters
