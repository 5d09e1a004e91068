#pragma once
// Writes small picture files in the formats and pixel layouts the decoder must read, so tests
// know every pixel they decode.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testpictures {

struct Rgba {
    uint8_t r, g, b, a;
};

// Colour types of PNG.
enum class PngKind { Grey = 0, Rgb = 2, Palette = 3, Rgba = 6 };

// samples: one row after another, the samples of each pixel as the colour type has them
// (one index or grey value, three or four colour bytes); palette: r, g, b triples.
std::string Png(int width, int height, PngKind kind, const std::vector<uint8_t>& samples,
    const std::vector<uint8_t>& palette = {});
// The signature, header and an empty data chunk of a grey PNG of the size: no pixels.
std::string PngHeader(int width, int height);
// The headers of a 1-bit BMP announcing the size, with no pixels: the start of a hostile file.
std::string BmpHeader(int width, int height);
// An 8-bit indexed BMP; palette: r, g, b triples, rows top first.
std::string Bmp8(
    int width, int height, const std::vector<uint8_t>& palette, const std::vector<uint8_t>& indices);
// A 16-bit BMP of 5-5-5 pixel words, rows top first.
std::string Bmp16(int width, int height, const std::vector<uint16_t>& pixels);
// A 1 x 1 GIF of one palette colour.
std::string Gif1x1(uint8_t r, uint8_t g, uint8_t b);
// Saves the pixels with GdkPixbuf as "jpeg", "tiff", "ico" or "bmp"; rows top first.
void SaveWithPixbuf(const std::filesystem::path& path, const char* type, int width, int height,
    const std::vector<Rgba>& pixels, bool alpha);

void WriteFile(const std::filesystem::path& path, const std::string& bytes);

} // namespace testpictures
