/*
 * Builds picture files byte by byte so tests know every decoded pixel. PNG is a signature, then
 * chunks made of a length, a type, data and a CRC; its image data is zlib made only of stored
 * deflate blocks. BMP is a 54-byte file and info header, an optional palette, then bottom-up rows
 * padded to 4 bytes. A fixed 1 x 1 GIF and GdkPixbuf-saved files cover the other formats.
 * WriteFile puts any of the strings on disk.
 */
#include "PictureWriter.h"

#include <fstream>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <stdexcept>

namespace testpictures {

namespace {

// Most significant byte first, as PNG stores integers. 0x01020304 appends 01 02 03 04, while
// Put32Le appends 04 03 02 01 for BMP.
void Put32Be(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((v >> shift) & 0xFF);
}
void Put32Le(std::string& out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out += char((v >> shift) & 0xFF);
}
void Put16Le(std::string& out, uint16_t v)
{
    out += char(v & 0xFF);
    out += char(v >> 8);
}

// Table-free CRC-32 as PNG chunks carry it. 0u - (crc & 1) is all ones when the low bit is set and
// zero otherwise, so the constant is XORed in only then. The register starts at all ones and is
// inverted at the end.
uint32_t Crc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutChunk(std::string& out, const char* type, const std::string& data)
{
    Put32Be(out, uint32_t(data.size()));
    // The CRC covers the type and the data but not the length, so the type is joined to the data
    // before hashing.
    const std::string body = std::string(type, 4) + data;
    out += body;
    Put32Be(out, Crc32(body));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::string Zlib(const std::string& raw)
{
    std::string out = "\x78\x01";
    size_t at = 0;
    // A do-while, so empty data still yields one final block of length 0. Blocks hold at most
    // 65535 bytes because a stored block's length has 16 bits. For example, 70000 bytes give
    // blocks of 65535 and 4465 bytes, and only the last is flagged final.
    do {
        const size_t n = std::min<size_t>(raw.size() - at, 65535);
        out += char(at + n == raw.size() ? 1 : 0);
        Put16Le(out, uint16_t(n));
        Put16Le(out, uint16_t(~n));
        out += raw.substr(at, n);
        at += n;
    } while (at < raw.size());
    // Adler-32 of the uncompressed bytes, modulo 65521, stored big-endian with b in the high half.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Put32Be(out, (b << 16) | a);
    return out;
}

std::string BmpHeaders(int width, int height, int bits, int paletteColours, uint32_t imageBytes)
{
    // The 54 header bytes come before the palette, which takes 4 bytes per colour. Two colours put
    // the pixels at offset 62.
    const uint32_t offset = 54 + uint32_t(paletteColours) * 4;
    std::string out = "BM";
    Put32Le(out, offset + imageBytes);
    Put32Le(out, 0);
    Put32Le(out, offset);
    Put32Le(out, 40);
    Put32Le(out, uint32_t(width));
    // A positive height marks the rows as bottom-up, which Bmp8 and Bmp16 follow.
    Put32Le(out, uint32_t(height));
    Put16Le(out, 1);
    Put16Le(out, uint16_t(bits));
    Put32Le(out, 0);
    Put32Le(out, imageBytes);
    Put32Le(out, 0);
    Put32Le(out, 0);
    Put32Le(out, uint32_t(paletteColours));
    Put32Le(out, 0);
    return out;
}

} // namespace

namespace {

std::string PngStart(int width, int height, PngKind kind)
{
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    Put32Be(header, uint32_t(width));
    Put32Be(header, uint32_t(height));
    // The bit depth is 8 for every kind, and the kind's value is the PNG colour type.
    header += char(8);
    header += char(kind);
    header += std::string(3, '\0');
    PutChunk(out, "IHDR", header);
    return out;
}

} // namespace

std::string PngHeader(int width, int height)
{
    std::string out = PngStart(width, height, PngKind::Grey);
    // The empty IDAT has no IEND after it, so the file announces a size but carries no pixel data.
    PutChunk(out, "IDAT", "");
    return out;
}

std::string Png(int width, int height, PngKind kind, const std::vector<uint8_t>& samples,
    const std::vector<uint8_t>& palette)
{
    const int channels = kind == PngKind::Rgb ? 3 : kind == PngKind::Rgba ? 4 : 1;
    std::string out = PngStart(width, height, kind);
    if (kind == PngKind::Palette)
        PutChunk(out, "PLTE", std::string(palette.begin(), palette.end()));
    std::string raw;
    for (int y = 0; y < height; ++y) {
        // Each row starts with filter byte 0, so the samples go in unfiltered. A 64 x 32 RGB
        // picture gives 32 * 193 = 6176 raw bytes.
        raw += '\0';
        const auto row = samples.begin() + ptrdiff_t(y) * width * channels;
        raw.append(row, row + width * channels);
    }
    PutChunk(out, "IDAT", Zlib(raw));
    PutChunk(out, "IEND", "");
    return out;
}

std::string BmpHeader(int width, int height)
{
    // Announces a 1-bit picture with no palette and zero image bytes, then 24 zero bytes, and no
    // pixels of the announced size.
    return BmpHeaders(width, height, 1, 0, 0) + std::string(24, '\0');
}

std::string Bmp8(
    int width, int height, const std::vector<uint8_t>& palette, const std::vector<uint8_t>& indices)
{
    // Rows are rounded up to a multiple of 4 bytes: width 5 gives 8 bytes, 3 of them padding.
    const int rowBytes = (width + 3) & ~3;
    const int colours = int(palette.size() / 3);
    std::string out = BmpHeaders(width, height, 8, colours, uint32_t(rowBytes * height));
    for (int i = 0; i < colours; ++i) {
        // Palette entries are written blue, green, red, then a zero byte, the reverse of the
        // triples callers pass in.
        out += char(palette[size_t(i) * 3 + 2]);
        out += char(palette[size_t(i) * 3 + 1]);
        out += char(palette[size_t(i) * 3]);
        out += '\0';
    }
    for (int y = height - 1; y >= 0; --y) {
        const auto row = indices.begin() + ptrdiff_t(y) * width;
        out.append(row, row + width);
        out += std::string(size_t(rowBytes - width), '\0');
    }
    return out;
}

std::string Bmp16(int width, int height, const std::vector<uint16_t>& pixels)
{
    // Two bytes per pixel, padded to 4: width 3 gives 6 bytes, rounded up to 8.
    const int rowBytes = (width * 2 + 3) & ~3;
    std::string out = BmpHeaders(width, height, 16, 0, uint32_t(rowBytes * height));
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x)
            Put16Le(out, pixels[size_t(y) * size_t(width) + size_t(x)]);
        out += std::string(size_t(rowBytes - width * 2), '\0');
    }
    return out;
}

std::string Gif1x1(uint8_t r, uint8_t g, uint8_t b)
{
    std::string out = "GIF89a";
    // Screen 1 x 1 with a global table of two colours.
    out += std::string("\x01\x00\x01\x00\x80\x00\x00", 7);
    out += char(r);
    out += char(g);
    out += char(b);
    out += std::string(3, '\0');
    // Image 1 x 1 at 0, 0; LZW minimum code size 2; codes clear, 0, end.
    out += std::string("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b", 16);
    return out;
}

void SaveWithPixbuf(const std::filesystem::path& path, const char* type, int width, int height,
    const std::vector<Rgba>& pixels, bool alpha)
{
    // Pixels are addressed through the pixbuf's own row stride, not width times channels.
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, width, height);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    guchar* bytes = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba& p = pixels[size_t(y) * size_t(width) + size_t(x)];
            guchar* out = bytes + y * stride + x * (alpha ? 4 : 3);
            out[0] = p.r;
            out[1] = p.g;
            out[2] = p.b;
            if (alpha)
                out[3] = p.a;
        }
    }
    GError* error = nullptr;
    const bool saved = gdk_pixbuf_save(pixbuf, path.c_str(), type, &error, nullptr);
    // The pixbuf is released before the error becomes an exception, so it is freed on both paths.
    // The message is copied before g_clear_error frees it.
    g_object_unref(pixbuf);
    if (!saved) {
        const std::string message = error != nullptr ? error->message : "unknown";
        g_clear_error(&error);
        throw std::runtime_error("cannot save " + path.string() + ": " + message);
    }
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace testpictures
