/*
 * Builds the list of capture formats from the device's enumeration calls and applies a chosen one.
 * EnumerateCaptureFormats walks the pixel formats, then each convertible format's frame sizes,
 * then each size's intervals, and turns every usable combination into a CaptureFormat through
 * MakeFormat and SetInterval. SetCaptureFormat sends one of those entries back to the driver and
 * reports what it settled on. OrderFastestFirstPerSize reorders the list afterwards without moving
 * any size to a new place, and every enumeration loop stops at the first failing call or after
 * kMaxEntries entries.
 */
#include "platform/capture/CaptureFormats.h"

#include "platform/convert/FormatConverters.h"

#include <algorithm>
#include <cerrno>
#include <limits>

namespace platform {

namespace {

// Pairs a V4L2 pixel format with the biCompression and biBitCount the media type states for it;
// two V4L2 codes may share one compression.
struct PixelFormatRow {
    uint32_t pixelFormat;
    uint32_t compression;
    uint16_t bitCount;
};

// The device formats the converters take to RGB24.
constexpr PixelFormatRow kPixelFormats[] = {
    {V4L2_PIX_FMT_YUYV, MakeFourcc('Y', 'U', 'Y', '2'), 16},
    {V4L2_PIX_FMT_MJPEG, MakeFourcc('M', 'J', 'P', 'G'), 24},
    {V4L2_PIX_FMT_JPEG, MakeFourcc('M', 'J', 'P', 'G'), 24},
    {V4L2_PIX_FMT_NV12, MakeFourcc('N', 'V', '1', '2'), 12},
    {V4L2_PIX_FMT_YUV420, MakeFourcc('I', '4', '2', '0'), 12},
};

// A driver that never ends a list must not hang the enumeration.
constexpr uint32_t kMaxEntries = 1024;

// Linear search of kPixelFormats; nullptr means the format has no converter, and the caller skips
// it.
const PixelFormatRow* FindPixelFormat(uint32_t pixelFormat)
{
    for (const auto& row : kPixelFormats)
        if (row.pixelFormat == pixelFormat)
            return &row;
    return nullptr;
}

struct Size {
    uint32_t width, height;
};

std::vector<Size> FrameSizes(V4l2Device& device, uint32_t pixelFormat)
{
    std::vector<Size> sizes;
    for (uint32_t index = 0; index < kMaxEntries; ++index) {
        v4l2_frmsizeenum size {};
        size.index = index;
        size.pixel_format = pixelFormat;
        if (device.EnumFrameSizes(size) != 0)
            break;
        // Any type other than discrete, stepwise or continuous, is read from the stepwise member.
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            sizes.push_back({size.discrete.width, size.discrete.height});
            continue;
        }
        const auto& range = size.stepwise;
        sizes.push_back({range.min_width, range.min_height});
        // A range whose two ends are equal adds one size, not a duplicate.
        if (range.max_width != range.min_width || range.max_height != range.min_height)
            sizes.push_back({range.max_width, range.max_height});
        break; // a range is the only entry
    }
    return sizes;
}

std::vector<v4l2_fract> FrameIntervals(V4l2Device& device, uint32_t pixelFormat, Size size)
{
    std::vector<v4l2_fract> intervals;
    for (uint32_t index = 0; index < kMaxEntries; ++index) {
        v4l2_frmivalenum interval {};
        interval.index = index;
        interval.pixel_format = pixelFormat;
        interval.width = size.width;
        interval.height = size.height;
        if (device.EnumFrameIntervals(interval) != 0)
            break;
        // Same scheme as FrameSizes: discrete entries accumulate, while a range adds its min and
        // max and ends the walk; here both ends are pushed even when they are equal.
        if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            intervals.push_back(interval.discrete);
            continue;
        }
        intervals.push_back(interval.stepwise.min);
        intervals.push_back(interval.stepwise.max);
        break;
    }
    return intervals;
}

CaptureFormat MakeFormat(const PixelFormatRow& row, Size size)
{
    CaptureFormat format;
    format.pixelFormat = row.pixelFormat;
    format.compression = row.compression;
    format.bitCount = row.bitCount;
    format.width = static_cast<int32_t>(size.width);
    format.height = static_cast<int32_t>(size.height);
    return format;
}

void SetInterval(CaptureFormat& format, v4l2_fract interval)
{
    format.intervalNumerator = interval.numerator;
    format.intervalDenominator = interval.denominator;
    // Converts seconds per frame into 100 ns units: 1/30 gives 10,000,000 * 1 / 30 = 333,333.
    format.averageTimePerFrame = static_cast<int64_t>(10'000'000) * interval.numerator / interval.denominator;
    const uint64_t bitsPerFrame
        = static_cast<uint64_t>(format.width) * static_cast<uint64_t>(format.height) * format.bitCount;
    // At most 2^28 * 24 * 2^32: fits 64 bits before the division.
    const uint64_t rate = bitsPerFrame * interval.denominator / interval.numerator;
    // For 640x480 YUY2 at 1/30, 640*480*16 = 4,915,200 bits per frame times 30 gives 147,456,000;
    // only rates above the 32-bit maximum are clamped.
    format.bitRate = static_cast<uint32_t>(std::min<uint64_t>(rate, std::numeric_limits<uint32_t>::max()));
}

} // namespace

std::vector<CaptureFormat> EnumerateCaptureFormats(V4l2Device& device)
{
    std::vector<CaptureFormat> formats;
    for (uint32_t index = 0; index < kMaxEntries; ++index) {
        v4l2_fmtdesc description {};
        description.index = index;
        description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (device.EnumFormat(description) != 0)
            break;
        const PixelFormatRow* row = FindPixelFormat(description.pixelformat);
        if (!row)
            continue;
        for (const Size size : FrameSizes(device, row->pixelFormat)) {
            // The bound is checked on the unsigned values first, so the casts to int for
            // IsPlausibleFrameSize never see a width or height above kMaxFrameDimension.
            if (size.width > static_cast<uint32_t>(kMaxFrameDimension)
                || size.height > static_cast<uint32_t>(kMaxFrameDimension)
                || !IsPlausibleFrameSize(static_cast<int>(size.width), static_cast<int>(size.height)))
                continue;
            const auto intervals = FrameIntervals(device, row->pixelFormat, size);
            bool listed = false;
            for (const v4l2_fract interval : intervals) {
                // A zero on either side would divide by zero in SetInterval.
                if (interval.numerator == 0 || interval.denominator == 0)
                    continue;
                CaptureFormat format = MakeFormat(*row, size);
                SetInterval(format, interval);
                formats.push_back(format);
                listed = true;
            }
            // A size without a usable interval is still offered, at an unknown rate.
            if (!listed)
                formats.push_back(MakeFormat(*row, size));
        }
    }
    return formats;
}

CaptureError SetCaptureFormat(V4l2Device& device, const CaptureFormat& format, ActiveFormat& active)
{
    v4l2_format request {};
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.fmt.pix.width = static_cast<uint32_t>(format.width);
    request.fmt.pix.height = static_cast<uint32_t>(format.height);
    request.fmt.pix.pixelformat = format.pixelFormat;
    request.fmt.pix.field = V4L2_FIELD_ANY;
    // The driver may adjust the request in place, so after the call request holds its answer.
    if (const int error = device.SetFormat(request))
        return CaptureErrorFromErrno(error);
    const auto& pix = request.fmt.pix;
    // Asking for 1280x720 and getting 640x480 back, or getting a zero image size, fails rather
    // than streaming a different format.
    if (pix.pixelformat != format.pixelFormat || static_cast<int32_t>(pix.width) != format.width
        || static_cast<int32_t>(pix.height) != format.height || pix.sizeimage == 0)
        return CaptureError::Unsupported;
    active = {pix.pixelformat, static_cast<int32_t>(pix.width), static_cast<int32_t>(pix.height),
        pix.bytesperline, pix.sizeimage};
    // 0/0 is the unknown-interval format, so no frame rate is requested.
    if (format.intervalNumerator == 0 || format.intervalDenominator == 0)
        return CaptureError::None;
    v4l2_streamparm parameters {};
    parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    parameters.parm.capture.timeperframe = {format.intervalNumerator, format.intervalDenominator};
    const int error = device.SetStreamParameters(parameters);
    // A driver without frame intervals runs at its own rate; only losing the device matters.
    if (error == EBUSY || error == ENODEV)
        return CaptureErrorFromErrno(error);
    return CaptureError::None;
}

// Groups by size across the whole list, not only neighbouring entries, so different pixel formats
// of one size sort together. For example, [640x480 at 1/15, 1280x720 at 1/30, 640x480 at 1/30]
// becomes [640x480 at 1/30, 1280x720 at 1/30, 640x480 at 1/15]: the 640x480 group holds places 0
// and 2 and gets its sorted members back in those places.
void OrderFastestFirstPerSize(std::vector<CaptureFormat>& formats)
{
    // An unknown interval counts as the slowest.
    auto interval = [](const CaptureFormat& format) {
        return format.averageTimePerFrame > 0 ? format.averageTimePerFrame
                                              : std::numeric_limits<int64_t>::max();
    };
    // placed marks the entries an earlier size's group already took, so each size is sorted once.
    std::vector<bool> placed(formats.size(), false);
    for (size_t first = 0; first < formats.size(); ++first) {
        if (placed[first])
            continue;
        std::vector<size_t> places;
        for (size_t i = first; i < formats.size(); ++i) {
            if (formats[i].width == formats[first].width && formats[i].height == formats[first].height) {
                places.push_back(i);
                placed[i] = true;
            }
        }
        std::vector<CaptureFormat> sameSize;
        for (size_t i : places)
            sameSize.push_back(formats[i]);
        std::stable_sort(sameSize.begin(), sameSize.end(),
            [&](const CaptureFormat& a, const CaptureFormat& b) { return interval(a) < interval(b); });
        for (size_t k = 0; k < places.size(); ++k)
            formats[places[k]] = sameSize[k];
    }
}

} // namespace platform
