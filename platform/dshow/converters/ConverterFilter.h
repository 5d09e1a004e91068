#pragma once
// A transform filter that runs one conversion kernel: it takes the kernel's webcam format
// ("XForm In") and gives bottom-up RGB24 of the same size in a VIDEOINFOHEADER ("XForm Out").
// A frame the kernel refuses (short, corrupt, of another size) is dropped, never delivered.
#include "platform/convert/FormatConverters.h"
#include "platform/dshow/converters/ConverterClasses.h"
#include "platform/strmbase/CTransformFilter.h"

namespace platform {

class ConverterFilter final : public CTransformFilter {
public:
    ConverterFilter(IUnknown* outer, const ConverterClass& converterClass, const FormatConverter& converter);

    // [control thread]
    HRESULT CheckInputType(const CMediaType* type) override;
    HRESULT CheckTransform(const CMediaType* input, const CMediaType* output) override;
    // The one output type: RGB24 of the input's size and frame rate.
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
    // Keeps the frame size the streaming thread converts at.
    HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* type) override;

    // S_FALSE drops a frame the kernel refuses. [streaming thread]
    HRESULT Transform(IMediaSample* input, IMediaSample* output) override;

private:
    // The frame size of an input type this filter takes; false for any other type.
    bool InputFrameSize(const CMediaType& type, int& width, int& height) const;

    const ConverterClass& m_class;
    const FormatConverter& m_converter;
    // Of the connected input type; set before streaming starts, read while it runs.
    int m_width = 0;
    int m_height = 0;
};

} // namespace platform
