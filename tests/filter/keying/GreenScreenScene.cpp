/*
 * Builds seeded, repeatable test frames. Each frame pixel mixes a person, drawn as an ellipse head
 * over a rectangular torso with soft edges, hair strands and green spill, into an unevenly lit,
 * noisy green screen. The first messageBandHeight rows in memory are then overwritten with a flat
 * message colour. A separate background buffer, 64 columns wider than the frame, holds smooth sine
 * and gradient patterns. Frame bytes are written blue, green, red. RandomBytes uses the same
 * xorshift generator.
 */
#include "tests/filter/keying/GreenScreenScene.h"

#include <algorithm>
#include <cmath>

namespace {

class Random {
public:
    explicit Random(uint32_t seed)
        : m_state(seed * 2654435761u + 1)
    {
    }

    // An xorshift step with shifts 13, 17 and 5; a state of zero would stay zero for good.
    uint32_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }

    // Uniform in [-spread, spread].
    double Noise(double spread) { return (Next() % 2001 / 1000.0 - 1.0) * spread; }

private:
    uint32_t m_state;
};

struct Colour {
    double r, g, b;
};

Colour Mix(const Colour& a, const Colour& b, double t)
{
    // t is the weight of a, so t = 1 gives a and t = 0 gives b.
    return {a.r * t + b.r * (1 - t), a.g * t + b.g * (1 - t), a.b * t + b.b * (1 - t)};
}

uint8_t ToByte(double v)
{
    // Clamps to 0 to 255 and then truncates, so 254.9 becomes 254.
    return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
}

// Signed distance in pixels to the outline of an ellipse (negative inside).
double EllipseDistance(double x, double y, double cx, double cy, double rx, double ry)
{
    const double dx = (x - cx) / rx;
    const double dy = (y - cy) / ry;
    // Scales the normalised distance by the smaller radius. It is exact for a circle: with radius
    // 10, a point 15 from the centre gives (1.5 − 1) × 10 = 5.
    return (std::sqrt(dx * dx + dy * dy) - 1) * std::min(rx, ry);
}

} // namespace

GreenScreenScene MakeGreenScreenScene(int32_t width, int32_t height, uint32_t seed, double subjectScale)
{
    GreenScreenScene scene;
    scene.width = width;
    scene.height = height;
    scene.bgBufferWidth = width + 64;
    scene.messageBandHeight = height / 12;
    scene.frame.resize(size_t(width) * height * 3);
    scene.background.resize(size_t(scene.bgBufferWidth) * height * 3);
    Random random(seed);

    const double w = width, h = height;
    // For a width of 1280, 1280/130 ≈ 9.8 pixels; narrow frames keep at least 4.
    const double edge = std::max(4.0, w / 130); // soft edge width in pixels
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Uneven light across the screen, and sensor noise.
            const double light = 0.8 + 0.3 * std::sin(x / w * 3 + y / h * 2);
            const Colour screen {
                45 * light + random.Noise(8), 175 * light + random.Noise(8), 65 * light + random.Noise(8)};

            const double head = EllipseDistance(
                x, y, w * 0.5, h * 0.62 * subjectScale, w * 0.12 * subjectScale, h * 0.2 * subjectScale);
            // Negative only where the column lies within 0.4 × width × scale of the centre and the
            // row lies below half the height × scale. This makes the torso reach from row 0 up.
            const double torso
                = std::max(std::abs(x - w * 0.5) - w * 0.4 * subjectScale, y - h * 0.5 * subjectScale);
            const double distance = std::min(head, torso);
            // Distance 0 gives cover 0.5, and cover reaches 1 at edge/2 inside and 0 at edge/2
            // outside.
            double cover = std::clamp(0.5 - distance / edge, 0.0, 1.0);
            Colour person = head < torso ? Colour {195, 145, 120} : Colour {70, 60, 150};
            // Hair: thin strands standing up from the top of the head.
            const double aboveHead = y - h * 0.62 * subjectScale;
            // Hair lies in a ring up to 0.05 × height × scale outside the head, on the high-row
            // side of the head centre, in columns where sin(0.9x) > 0.3. Its cover fades from 0.7
            // at the outline to 0 at the outer edge of the ring.
            if (head > 0 && head < h * 0.05 * subjectScale && aboveHead > 0 && std::sin(x * 0.9) > 0.3) {
                cover = std::max(cover, 0.7 * (1 - head / (h * 0.05 * subjectScale)));
                person = {55, 42, 35};
            }
            // Green light thrown back from the screen onto the person near the outline.
            if (distance < 0 && distance > -8 * edge)
                person.g += 30 * (1 + distance / (8 * edge));
            const Colour seen = Mix(person, screen, cover);

            uint8_t* p = &scene.frame[(size_t(y) * width + x) * 3];
            p[0] = ToByte(seen.b + random.Noise(4));
            p[1] = ToByte(seen.g + random.Noise(4));
            p[2] = ToByte(seen.r + random.Noise(4));
            // The noise is drawn before the band overwrites the pixel, so the random sequence and
            // every pixel outside the band do not depend on the band height.
            if (y < scene.messageBandHeight) {
                p[0] = 200;
                p[1] = 40;
                p[2] = 30;
            }
        }
    }
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t x = 0; x < scene.bgBufferWidth; ++x) {
            uint8_t* p = &scene.background[(size_t(row) * scene.bgBufferWidth + x) * 3];
            p[0] = ToByte(120 + 100 * std::sin(x * 0.05));
            p[1] = ToByte(row * 255.0 / height);
            p[2] = ToByte(128 + 120 * std::cos((x + row) * 0.02));
        }
    }
    return scene;
}

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed)
{
    Random random(seed);
    std::vector<uint8_t> bytes(count);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(random.Next() >> 24);
    return bytes;
}

KeyingSettings EverydayKeyingSettings()
{
    return KeyingSettings::FromSetKeying(10, 20, 40, 50, 1, 0, 0, 100, 0);
}
