#pragma once
// The media type the kit's pins take: bottom-up RGB24 video in a VIDEOINFOHEADER, at most
// kMaxPictureSide a side, and the type the kit's source offers.
#include "platform/strmbase/CMediaType.h"

namespace kit {

bool IsPictureType(const AM_MEDIA_TYPE& type);
// width x height at framesPerSecond.
CMediaType PictureType(int width, int height, int framesPerSecond);

} // namespace kit
