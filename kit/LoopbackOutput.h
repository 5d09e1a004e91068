#pragma once
// Writes the kit's pictures to a v4l2loopback node, so programs outside the system see
// "Virtual Camera" as a webcam: YUYV (BT.601 limited range) at the picture's size rounded
// down to even, one write() per frame. [the kit thread]
#include "kit/LoopbackDevice.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {

class LoopbackOutput {
public:
    explicit LoopbackOutput(std::unique_ptr<LoopbackDevice> device);

    // Checks the node (an output node of the loopback driver), sets the format and the frame
    // interval. false, with the reason in error, when the node refuses, is held with another
    // format or is no loopback output.
    bool Configure(int width, int height, int framesPerSecond, std::string& error);
    bool Configured() const { return m_width > 0; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Converts a bottom-up RGB24 picture whose size is the configured one, or one larger by a
    // column or a row; false for any other size.
    bool Convert(const uint8_t* rgb, int width, int height);
    // Takes a frame converted elsewhere (the configured size's bytes), giving back the
    // buffer it replaces.
    void Take(std::vector<uint8_t>& yuyv);
    // Writes the last converted frame: the errno of a failed write (ENODEV once the node is
    // gone), else 0.
    int Send();

private:
    std::unique_ptr<LoopbackDevice> m_device;
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_frame;
};

} // namespace kit
