/*
 * Configures a loopback node for YUYV at an even size and sends frames to it: Configure must
 * succeed before Convert or Take fill m_frame and Send writes it; the stored size is what marks
 * the output configured.
 */
#include "kit/LoopbackOutput.h"

#include "kit/Rgb24ToYuyv.h"

#include <cerrno>
#include <cstring>

namespace kit {

LoopbackOutput::LoopbackOutput(std::unique_ptr<LoopbackDevice> device)
    : m_device(std::move(device))
{
}

bool LoopbackOutput::Configure(int width, int height, int framesPerSecond, std::string& error)
{
    // Reset first, so any failure below leaves the output unconfigured and Send answers EINVAL.
    m_width = m_height = 0;
    v4l2_capability caps {};
    if (const int failure = m_device->QueryCapabilities(caps)) {
        error = std::string("cannot be queried: ") + std::strerror(failure);
        return false;
    }
    // With V4L2_CAP_DEVICE_CAPS set, device_caps describes this node; otherwise only the whole
    // device's capabilities exist.
    const uint32_t node = caps.capabilities & V4L2_CAP_DEVICE_CAPS ? caps.device_caps : caps.capabilities;
    if (!(node & V4L2_CAP_VIDEO_OUTPUT) && !(caps.capabilities & V4L2_CAP_VIDEO_OUTPUT)) {
        error = "is no video output";
        return false;
    }
    // Rounded down to even because YUYV pairs pixels: 641 becomes 640, and a width of 1 becomes 0
    // and is refused.
    const int evenWidth = width & ~1;
    const int evenHeight = height & ~1;
    if (evenWidth <= 0 || evenHeight <= 0) {
        error = "cannot take a picture this small";
        return false;
    }
    v4l2_format format {};
    format.type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
    v4l2_pix_format& pix = format.fmt.pix;
    pix.width = static_cast<uint32_t>(evenWidth);
    pix.height = static_cast<uint32_t>(evenHeight);
    pix.pixelformat = V4L2_PIX_FMT_YUYV;
    pix.field = V4L2_FIELD_NONE;
    // Two bytes per pixel: 640 x 480 gives 1280 bytes a line and 614400 for the image.
    pix.bytesperline = pix.width * 2;
    pix.sizeimage = pix.bytesperline * pix.height;
    pix.colorspace = V4L2_COLORSPACE_SMPTE170M;
    pix.ycbcr_enc = V4L2_YCBCR_ENC_601;
    pix.quantization = V4L2_QUANTIZATION_LIM_RANGE;
    if (const int failure = m_device->SetFormat(format)) {
        error = std::string("refuses YUYV ") + std::to_string(evenWidth) + "x" + std::to_string(evenHeight)
            + ": " + std::strerror(failure);
        return false;
    }
    // The driver answers with the format it keeps: another program may hold it with its own.
    if (pix.pixelformat != V4L2_PIX_FMT_YUYV || pix.width != static_cast<uint32_t>(evenWidth)
        || pix.height != static_cast<uint32_t>(evenHeight)) {
        error = "is held with another format";
        return false;
    }
    v4l2_streamparm parameters {};
    parameters.type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
    parameters.parm.output.timeperframe = {1, static_cast<uint32_t>(framesPerSecond)};
    // A driver without frame intervals still takes the frames.
    m_device->SetStreamParameters(parameters);
    m_width = evenWidth;
    m_height = evenHeight;
    m_frame.resize(static_cast<size_t>(evenWidth) * evenHeight * 2);
    return true;
}

bool LoopbackOutput::Convert(const uint8_t* rgb, int width, int height)
{
    // The same rounding as Configure, so with 640 configured both 640 and 641 are taken and 642 is
    // not.
    if (!Configured() || (width & ~1) != m_width || (height & ~1) != m_height)
        return false;
    Rgb24ToYuyv(rgb, width, height, m_frame.data(), m_width, m_height);
    return true;
}

void LoopbackOutput::Take(std::vector<uint8_t>& yuyv)
{
    // A buffer of another size is left untouched and the current frame is kept.
    if (yuyv.size() == m_frame.size())
        m_frame.swap(yuyv);
}

int LoopbackOutput::Send()
{
    return Configured() ? m_device->Write(m_frame.data(), m_frame.size()) : EINVAL;
}

} // namespace kit
