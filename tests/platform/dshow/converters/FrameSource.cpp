/*
 * Builds the source filter for converter tests and the video media types it offers. VideoType
 * fills a VIDEOINFOHEADER-based type. FrameSource owns one Stream output pin that accepts only
 * that exact type. On its streaming thread the pin copies the given frames out, one per sample,
 * then ends the stream. OnThreadCreate resets the frame index, so each new streaming thread starts
 * again at frame 0. Buffers are sized to the largest frame, so any frame fits in one sample.
 */
#include "tests/platform/dshow/converters/FrameSource.h"

#include "platform/dshow/DshowResults.h"
#include "platform/strmbase/CSourceStream.h"
#include "tests/support/filters/TestVideo.h"

#include <algorithm>
#include <cstring>

namespace convertertests {

CMediaType VideoType(REFGUID subtype, DWORD compression, WORD bitCount, LONG width, LONG height)
{
    CMediaType type;
    type.SetType(&MEDIATYPE_Video);
    type.SetSubtype(&subtype);
    type.SetFormatType(&FORMAT_VideoInfo);
    // Variable size lets the frames differ in length from one sample to the next.
    type.SetVariableSize();
    VIDEOINFOHEADER info {};
    // 333333 units of 100 ns, the same step FillBuffer stamps on each sample.
    info.AvgTimePerFrame = 333333;
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bitCount;
    info.bmiHeader.biCompression = compression;
    type.SetFormat(reinterpret_cast<const BYTE*>(&info), sizeof(info));
    return type;
}

class FrameSource::Stream : public CSourceStream {
public:
    Stream(FrameSource* filter, CMediaType type, std::vector<std::vector<BYTE>> frames)
        : CSourceStream(L"Frame source stream", nullptr, filter, L"Out")
        , m_type(std::move(type))
        , m_frames(std::move(frames))
    {
    }

    // Only a type equal to the one given at construction is accepted; any other type gets S_FALSE
    // rather than an error code.
    HRESULT CheckMediaType(const CMediaType* type) override { return *type == m_type ? S_OK : S_FALSE; }

    HRESULT GetMediaType(int position, CMediaType* type) override
    {
        return testfilters::OfferedType(position, m_type, type);
    }

    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override
    {
        // Starting at 1 keeps cbBuffer above zero even when there are no frames or every frame is
        // empty.
        size_t largest = 1;
        for (const auto& frame : m_frames)
            largest = std::max(largest, frame.size());
        props->cBuffers = 2;
        props->cbBuffer = static_cast<LONG>(largest);
        ALLOCATOR_PROPERTIES actual {};
        const HRESULT hr = allocator->SetProperties(props, &actual);
        if (FAILED(hr))
            return hr;
        // The allocator may grant less than was asked; a smaller buffer would let the memcpy in
        // FillBuffer run past its end, so the connection is refused instead.
        return actual.cbBuffer < props->cbBuffer ? E_FAIL : S_OK;
    }

    // [streaming thread]
    HRESULT OnThreadCreate() override
    {
        m_next = 0;
        return S_OK;
    }

    // [streaming thread]
    HRESULT FillBuffer(IMediaSample* sample) override
    {
        // S_FALSE after the last frame makes the CSourceStream loop send end of stream and stop.
        if (m_next >= m_frames.size())
            return S_FALSE;
        const std::vector<BYTE>& frame = m_frames[m_next];
        BYTE* buffer = nullptr;
        sample->GetPointer(&buffer);
        std::memcpy(buffer, frame.data(), frame.size());
        sample->SetActualDataLength(static_cast<LONG>(frame.size()));
        // For frame 2 this gives times 666666 to 999999 and media times 2 to 3.
        REFERENCE_TIME start = static_cast<REFERENCE_TIME>(m_next) * 333333;
        REFERENCE_TIME stop = start + 333333;
        sample->SetTime(&start, &stop);
        LONGLONG mediaStart = static_cast<LONGLONG>(m_next);
        LONGLONG mediaStop = mediaStart + 1;
        sample->SetMediaTime(&mediaStart, &mediaStop);
        // Even frames are sync points; frame 1 alone carries the discontinuity flag.
        sample->SetSyncPoint(m_next % 2 == 0);
        sample->SetDiscontinuity(m_next == 1);
        ++m_next;
        return S_OK;
    }

private:
    const CMediaType m_type;
    const std::vector<std::vector<BYTE>> m_frames;
    size_t m_next = 0;
};

FrameSource::FrameSource(CMediaType type, std::vector<std::vector<BYTE>> frames)
    : CSource(L"Frame source", nullptr, CLSID_FrameSource)
    , m_stream(new Stream(this, std::move(type), std::move(frames)))
{
}

ComPtr<FrameSource> FrameSource::Create(CMediaType type, std::vector<std::vector<BYTE>> frames)
{
    // The constructor is private, so Create is the only way to build one; the new object holds no
    // reference until ComPtr::AddRef takes the first.
    return ComPtr<FrameSource>::AddRef(new FrameSource(std::move(type), std::move(frames)));
}

IPin* FrameSource::OutputPin()
{
    // Returns the stream pin without adding a reference, so the caller must keep the FrameSource
    // alive while using it.
    return m_stream;
}

} // namespace convertertests
