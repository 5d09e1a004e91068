#include "platform/capture/TestCameraPicture.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

struct Colour {
    double blue, green, red;
};

// Fine grain, a few levels either way, so flat areas still spread over the histogram.
double Grain(int x, int y)
{
    uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<double>(h & 0xFF) / 255.0 * 8.0 - 4.0;
}

// A sheet of slightly blue paper, brighter in its middle, on a dark desk.
Colour WhitePaper(double u, double v)
{
    const double dx = u - 0.5;
    const double dy = v - 0.5;
    if (std::abs(dx) > 0.42 || std::abs(dy) > 0.42)
        return {40, 50, 62};
    const double light = 1.0 - 0.9 * (dx * dx + dy * dy);
    return {232 * light, 224 * light, 214 * light};
}

// An evenly lit green cloth with a person before it: head, hair, and shoulders in a shirt.
Colour GreenScreen(double u, double v)
{
    const double hx = (u - 0.5) / 0.11;
    const double hy = (v - 0.36) / 0.15;
    if (hx * hx + hy * hy <= 1.0)
        return hy < -0.55 ? Colour {30, 40, 55} : Colour {120, 150, 205};
    const double shoulders = 0.18 + (v - 0.52) * 0.9;
    if (v > 0.52 && std::abs(u - 0.5) < shoulders)
        return {150, 80, 60};
    const double falloff = 1.0 - 0.25 * std::abs(u - 0.5);
    return {70 * falloff, 185 * falloff, 45 * falloff};
}

// Stops of light either way of neutral over a property's range.
double Stops(double level, double range)
{
    return std::exp2((level - 0.5) * 2.0 * range);
}

// Light past the knee is rolled off towards white, as a webcam's tone curve does.
constexpr float kKnee = 224.0f;
constexpr float kHeadroom = 255.0f - kKnee;

float RolledOff(float value)
{
    return kKnee + kHeadroom * (1.0f - std::exp(-(value - kKnee) / kHeadroom));
}

} // namespace

TestCameraPicture::TestCameraPicture(TestCameraScene scene, int width, int height)
    : m_width(width)
    , m_height(height)
    , m_scene(static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
{
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = (x + 0.5) / width;
            const double v = (y + 0.5) / height;
            const Colour colour = scene == TestCameraScene::WhitePaper ? WhitePaper(u, v) : GreenScreen(u, v);
            const double grain = Grain(x, y);
            uint8_t* pixel = &m_scene[(static_cast<size_t>(y) * width + x) * 3];
            pixel[0] = static_cast<uint8_t>(std::clamp(colour.blue + grain, 0.0, 255.0));
            pixel[1] = static_cast<uint8_t>(std::clamp(colour.green + grain, 0.0, 255.0));
            pixel[2] = static_cast<uint8_t>(std::clamp(colour.red + grain, 0.0, 255.0));
        }
    }
}

void TestCameraPicture::Render(const PropertyLevels& levels, uint8_t* bgr) const
{
    auto level = [&](CameraProperty property) { return levels[static_cast<size_t>(property)]; };
    const double light
        = Stops(level(CameraProperty::Exposure), 1.5) * Stops(level(CameraProperty::Gain), 0.5);
    const double tilt = (level(CameraProperty::WhiteBalance) - 0.5) * 0.6;
    const float gainOf[3] = {static_cast<float>(light * (1.0 - tilt)), static_cast<float>(light),
        static_cast<float>(light * (1.0 + tilt))}; // blue, green, red
    const double saturation = 2.0 * level(CameraProperty::Saturation);
    const double contrast = Stops(level(CameraProperty::Contrast), 1.0);
    const double offset = 128.0 * (1.0 - contrast) + (level(CameraProperty::Brightness) - 0.5) * 128.0;
    const double grey[3] = {0.114, 0.587, 0.299};
    // Saturation, contrast and brightness are linear after the tone curve: one matrix and one
    // offset.
    float matrix[3][3];
    for (int out = 0; out < 3; ++out)
        for (int in = 0; in < 3; ++in)
            matrix[out][in] = static_cast<float>(
                contrast * ((out == in ? saturation : 0.0) + (1.0 - saturation) * grey[in]));
    const float add = static_cast<float>(offset) + 0.5f;
    const size_t pixels = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    const uint8_t* from = m_scene.data();
    for (size_t i = 0; i < pixels; ++i, from += 3, bgr += 3) {
        float lit[3] = {from[0] * gainOf[0], from[1] * gainOf[1], from[2] * gainOf[2]};
        // The curve acts on the brightest channel and scales the others alike, so an
        // overexposed colour keeps its hue on its way to white.
        const float brightest = std::max({lit[0], lit[1], lit[2]});
        if (brightest > kKnee) {
            const float scale = RolledOff(brightest) / brightest;
            for (float& channel : lit)
                channel *= scale;
        }
        for (int out = 0; out < 3; ++out) {
            const float value
                = matrix[out][0] * lit[0] + matrix[out][1] * lit[1] + matrix[out][2] * lit[2] + add;
            bgr[out] = static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
        }
    }
}

} // namespace platform
