#pragma once
// The frames the test filters agree on: bottom-up RGB24 rows of width x 3 bytes, and a pattern
// that differs in every pixel and every frame, so a receiver can tell exactly which frame it
// got and whether any byte moved.
#include "platform/strmbase/CMediaType.h"

#include <span>
#include <vector>

namespace testfilters {

// RGB24 video in a VIDEOINFOHEADER, fixed-size samples of width x |height| x 3 bytes; a
// negative height is a top-down frame.
CMediaType Rgb24Type(LONG width, LONG height, REFERENCE_TIME frameDuration = 333333);
// Bytes of one frame of that type.
LONG FrameBytes(LONG width, LONG height);
// Frame number index of the pattern: blue x + index, green y + 2 x index, red x x y + 3 x index
// (each modulo 256).
std::vector<BYTE> PatternFrame(int index, LONG width, LONG height);
void FillPattern(int index, LONG width, LONG height, BYTE* frame);

// A test pin's answer for its preferred type at position: the type offered there,
// E_INVALIDARG for a negative position, VFW_S_NO_MORE_ITEMS past the end.
HRESULT OfferedType(int position, std::span<const CMediaType> offered, CMediaType* type);
// The same for a pin that offers one type only.
HRESULT OfferedType(int position, const CMediaType& only, CMediaType* type);

} // namespace testfilters
