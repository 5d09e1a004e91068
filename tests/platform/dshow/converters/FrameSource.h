#pragma once
// A source for converter tests: one output pin "Out" offering one media type and delivering
// the given frames, byte for byte, from its own thread once paused, then end of stream. Frame
// i carries the times i x 333333 to (i + 1) x 333333, the media times i to i + 1, a sync
// point when i is even and the discontinuity flag on frame 1 alone.
#include "platform/strmbase/CMediaType.h"
#include "platform/strmbase/CSource.h"

#include <vector>

namespace convertertests {

inline constexpr CLSID CLSID_FrameSource {
    0x51a8e0c4, 0x2b7d, 0x4e19, {0x86, 0x3f, 0x0d, 0x9c, 0x41, 0x72, 0xa5, 0x10}};

// A video type of that subtype in a VIDEOINFOHEADER, samples of variable size.
CMediaType VideoType(REFGUID subtype, DWORD compression, WORD bitCount, LONG width, LONG height);

class FrameSource : public CSource {
public:
    static ComPtr<FrameSource> Create(CMediaType type, std::vector<std::vector<BYTE>> frames);
    IPin* OutputPin();

private:
    class Stream;
    FrameSource(CMediaType type, std::vector<std::vector<BYTE>> frames);

    Stream* m_stream;
};

} // namespace convertertests
