/*
 * A transform filter that turns the one input subtype named by its ConverterClass row into
 * bottom-up RGB24 video through a FormatConverter's convert function. SetMediaType on the input
 * records the frame's width and height in m_width and m_height. GetMediaType, DecideBufferSize and
 * Transform size the output type, the buffers and the written length from those two fields, so the
 * input type has to be set before any of them runs. CheckTransform holds every output to the
 * input's dimensions.
 */
#include "platform/dshow/converters/ConverterFilter.h"

#include "platform/dshow/DshowResults.h"
#include "platform/strmbase/CTransformInputPin.h"
#include "platform/strmbase/CTransformOutputPin.h"

#include <cstdlib>
#include <limits>

namespace platform {

namespace {

constexpr REFERENCE_TIME kUnitsPerSecond = 10000000;

// Returns bits per second for frames of frameBytes each, one every timePerFrame units of
// 10,000,000 per second, or 0 without a frame time. For example, 921,600 bytes at 333,333 units
// gives about 221,184,000. Results above the range saturate at the DWORD maximum.
DWORD BitRate(size_t frameBytes, REFERENCE_TIME timePerFrame)
{
    if (timePerFrame <= 0)
        return 0;
    // The product is taken in long double so that it cannot wrap before the division.
    const long double rate = static_cast<long double>(frameBytes) * 8 * kUnitsPerSecond / timePerFrame;
    return rate >= std::numeric_limits<DWORD>::max() ? std::numeric_limits<DWORD>::max()
                                                     : static_cast<DWORD>(rate);
}

CMediaType Rgb24Output(int width, int height, REFERENCE_TIME timePerFrame)
{
    const size_t frameBytes = Rgb24FrameBytes(width, height);
    CMediaType type;
    type.SetType(&MEDIATYPE_Video);
    type.SetSubtype(&MEDIASUBTYPE_RGB24);
    type.SetFormatType(&FORMAT_VideoInfo);
    type.SetTemporalCompression(FALSE);
    type.SetSampleSize(static_cast<ULONG>(frameBytes));
    VIDEOINFOHEADER info {};
    info.dwBitRate = BitRate(frameBytes, timePerFrame);
    info.AvgTimePerFrame = timePerFrame;
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(frameBytes);
    type.SetFormat(reinterpret_cast<const BYTE*>(&info), sizeof(info));
    return type;
}

} // namespace

ConverterFilter::ConverterFilter(
    IUnknown* outer, const ConverterClass& converterClass, const FormatConverter& converter)
    : CTransformFilter(converterClass.name, outer, converterClass.clsid)
    , m_class(converterClass)
    , m_converter(converter)
{
}

bool ConverterFilter::InputFrameSize(const CMediaType& type, int& width, int& height) const
{
    const VIDEOINFOHEADER* info = VideoInfoOf(type);
    if (type.majortype != MEDIATYPE_Video || type.subtype != m_class.inputSubtype || !info)
        return false;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biCompression != m_converter.compression)
        return false;
    // An RGB DIB with a negative height is top-down; the kernel reads bottom-up ones only.
    // The YUV and JPEG layouts are top-down whatever sign the source gives the height.
    const bool rgb = m_converter.compression == kCompressionRgb;
    if (rgb && (header.biBitCount != m_converter.bitCount || header.biHeight <= 0))
        return false;
    // Widening before llabs keeps the most negative LONG from overflowing. YUV or JPEG input with
    // a height of -480 gives 480 rows.
    const int64_t rows = std::llabs(static_cast<int64_t>(header.biHeight));
    if (rows > kMaxFrameDimension || !IsPlausibleFrameSize(header.biWidth, static_cast<int>(rows)))
        return false;
    width = header.biWidth;
    height = static_cast<int>(rows);
    return true;
}

HRESULT ConverterFilter::CheckInputType(const CMediaType* type)
{
    int width = 0;
    int height = 0;
    return InputFrameSize(*type, width, height) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT ConverterFilter::CheckTransform(const CMediaType* input, const CMediaType* output)
{
    int width = 0;
    int height = 0;
    if (!InputFrameSize(*input, width, height))
        return VFW_E_TYPE_NOT_ACCEPTED;
    const VIDEOINFOHEADER* info = VideoInfoOf(*output);
    if (output->majortype != MEDIATYPE_Video || output->subtype != MEDIASUBTYPE_RGB24 || !info)
        return VFW_E_TYPE_NOT_ACCEPTED;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    // Rows are written tightly packed, bottom row first.
    const size_t frameBytes = Rgb24FrameBytes(width, height);
    // The output must keep the input's size with a positive height, which refuses top-down output.
    // biSizeImage may be left at 0.
    const bool sameFrame = header.biWidth == width && header.biHeight == height && header.biBitCount == 24
        && header.biCompression == BI_RGB && (header.biSizeImage == 0 || header.biSizeImage == frameBytes);
    return sameFrame ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT ConverterFilter::GetMediaType(int position, CMediaType* type)
{
    // The single output type is built from the input's size and frame time, so nothing can be
    // offered before the input is connected.
    if (!m_input->IsConnected())
        return E_UNEXPECTED;
    if (position < 0)
        return E_INVALIDARG;
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    const VIDEOINFOHEADER* info = VideoInfoOf(m_input->CurrentMediaType());
    *type = Rgb24Output(m_width, m_height, info ? info->AvgTimePerFrame : 0);
    return S_OK;
}

HRESULT ConverterFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props)
{
    if (props->cBuffers < 1)
        props->cBuffers = 1;
    props->cbBuffer = static_cast<LONG>(Rgb24FrameBytes(m_width, m_height));
    ALLOCATOR_PROPERTIES actual {};
    const HRESULT hr = allocator->SetProperties(props, &actual);
    if (FAILED(hr))
        return hr;
    // Fails when the allocator grants no buffer, or buffers smaller than one packed frame, since
    // Transform marks a whole frame as written.
    return actual.cBuffers < 1 || actual.cbBuffer < props->cbBuffer ? E_FAIL : S_OK;
}

HRESULT ConverterFilter::SetMediaType(PIN_DIRECTION direction, const CMediaType* type)
{
    // InputFrameSize writes m_width and m_height only when it succeeds, so a refused type leaves
    // the stored size as it was.
    if (direction == PINDIR_INPUT && !InputFrameSize(*type, m_width, m_height))
        return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

HRESULT ConverterFilter::Transform(IMediaSample* input, IMediaSample* output)
{
    BYTE* source = nullptr;
    BYTE* target = nullptr;
    const LONG length = input->GetActualDataLength();
    const LONG capacity = output->GetSize();
    // Negative lengths are rejected here because the casts to size_t below would turn them into
    // huge sizes.
    if (FAILED(input->GetPointer(&source)) || FAILED(output->GetPointer(&target)) || length < 0
        || capacity < 0)
        return S_FALSE;
    const SourceFrame frame {source, static_cast<size_t>(length), m_width, m_height, 0};
    if (!m_converter.convert(frame, target, static_cast<size_t>(capacity)))
        return S_FALSE;
    // Every converted frame stands on its own, whatever the source's compression was.
    output->SetSyncPoint(TRUE);
    // The output length is always one full packed frame, whatever the input's length was.
    return output->SetActualDataLength(static_cast<LONG>(Rgb24FrameBytes(m_width, m_height)));
}

} // namespace platform
