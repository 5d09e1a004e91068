#include "platform/gdiplus/PictureFile.h"

#include "platform/com/RegularFile.h"
#include "platform/com/Text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <new>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace Gdiplus::detail {

namespace {

// What the library reads; GdkPixbuf's other loaders (SVG, XPM, TGA, ...) are not offered.
constexpr std::array<std::string_view, 6> kFormats = {"jpeg", "png", "bmp", "gif", "tiff", "ico"};

bool IsValidPathText(const WCHAR* path)
{
    if (*path == 0)
        return false;
    for (const WCHAR* p = path; *p != 0; ++p) {
        if (!platform::IsUnicodeScalar(static_cast<char32_t>(*p)))
            return false;
    }
    return true;
}

Status StatusOfErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return FileNotFound;
    case EACCES:
    case EPERM:
        return AccessDenied;
    default:
        return Win32Error;
    }
}

// The size the loader announces must be the size checked before decoding; a file changed in
// between is refused, and the loader is stopped before it takes memory for the new size.
// Some loaders take a file that ends early for a whole picture with its lower rows unset; a
// picture counts as decoded only once its last row has been reported.
struct SizeCheck {
    int width;
    int height;
    bool mismatch = false;
    int rowsDecoded = 0;
};

void OnSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data)
{
    auto* check = static_cast<SizeCheck*>(data);
    if (width != check->width || height != check->height) {
        check->mismatch = true;
        gdk_pixbuf_loader_set_size(loader, 0, 0);
    }
}

void OnAreaUpdated(GdkPixbufLoader*, int, int y, int, int height, gpointer data)
{
    auto* check = static_cast<SizeCheck*>(data);
    check->rowsDecoded = std::max(check->rowsDecoded, y + height);
}

// The format and size a file's header announces.
struct Announcement {
    GdkPixbufFormat* format = nullptr;
    int width = 0;
    int height = 0;
};

void OnSizeAnnounced(GdkPixbufLoader* loader, int width, int height, gpointer data)
{
    auto* announcement = static_cast<Announcement*>(data);
    announcement->format = gdk_pixbuf_loader_get_format(loader);
    announcement->width = width;
    announcement->height = height;
    // A size of 0 x 0 makes the loader stop before it takes any memory for the pixels.
    gdk_pixbuf_loader_set_size(loader, 0, 0);
}

// A loader that is closed exactly once: a failed write closes it by itself, and one left
// unclosed complains when released.
class Loader {
public:
    // A loader of that type, or one that tells the type from the file's first bytes (null).
    explicit Loader(const char* type)
        : m_loader(type != nullptr ? gdk_pixbuf_loader_new_with_type(type, nullptr) : gdk_pixbuf_loader_new())
    {
    }
    ~Loader()
    {
        if (m_loader == nullptr)
            return;
        if (!m_closed)
            gdk_pixbuf_loader_close(m_loader, nullptr);
        g_object_unref(m_loader);
    }
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    bool IsValid() const { return m_loader != nullptr; }

    // Feeds the open file from its start until the loader announces the picture's format and
    // size, and stops it there, before it takes the pixels' memory.
    void Announce(int fd, Announcement& announcement)
    {
        g_signal_connect(m_loader, "size-prepared", G_CALLBACK(OnSizeAnnounced), &announcement);
        std::array<guchar, 4096> chunk;
        for (off_t offset = 0; announcement.format == nullptr;) {
            const ssize_t got = pread(fd, chunk.data(), chunk.size(), offset);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return;
            if (got == 0) {
                // A file shorter than the loader's look at its start is taken in at the close.
                m_closed = true;
                gdk_pixbuf_loader_close(m_loader, nullptr);
                return;
            }
            offset += got;
            if (!gdk_pixbuf_loader_write(m_loader, chunk.data(), gsize(got), nullptr)) {
                m_closed = true;
                return;
            }
        }
    }

    // Feeds the open file to the loader; gives the decoded picture, owned by the loader, or
    // null.
    GdkPixbuf* Decode(int fd, SizeCheck& check)
    {
        g_signal_connect(m_loader, "size-prepared", G_CALLBACK(OnSizePrepared), &check);
        g_signal_connect(m_loader, "area-updated", G_CALLBACK(OnAreaUpdated), &check);
        std::array<guchar, 64 * 1024> chunk;
        for (;;) {
            const ssize_t got = read(fd, chunk.data(), chunk.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return nullptr;
            if (got == 0)
                break;
            if (!gdk_pixbuf_loader_write(m_loader, chunk.data(), gsize(got), nullptr)) {
                m_closed = true;
                return nullptr;
            }
            if (check.mismatch)
                return nullptr;
        }
        m_closed = true;
        // A truncated file is reported here.
        if (!gdk_pixbuf_loader_close(m_loader, nullptr) || check.mismatch || check.rowsDecoded < check.height)
            return nullptr;
        return gdk_pixbuf_loader_get_pixbuf(m_loader);
    }

private:
    GdkPixbufLoader* m_loader;
    bool m_closed = false;
};

// The first bytes of a file, zeros past its end: all that the header checks below read.
struct FileStart {
    unsigned char bytes[50] = {};
    ssize_t length = 0;
};

FileStart ReadStart(int fd)
{
    FileStart start;
    start.length = pread(fd, start.bytes, sizeof start.bytes, 0);
    return start;
}

uint32_t Le32(const unsigned char* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// What the loaders take on trust before anything is decoded. A BMP's second header names its
// own length, and the loader makes a buffer of that length first: the longest header there is
// has 124 bytes. Its count of palette colours sizes the next buffer: a palette holds at most
// 256 colours. A file claiming gigabytes for either is refused before the loader sees it.
bool HasSaneHeader(const FileStart& file)
{
    const unsigned char* start = file.bytes;
    if (file.length < 18 || start[0] != 'B' || start[1] != 'M')
        return true;
    const uint32_t headerBytes = Le32(start + 14);
    if (headerBytes < 12 || headerBytes > 124)
        return false;
    return headerBytes < 40 || Le32(start + 46) <= 256;
}

uint16_t Le16(const unsigned char* bytes)
{
    return uint16_t(bytes[0] | bytes[1] << 8);
}

// The most pixels one byte of a compressed file can stand for: 1-bit pixels deflated at deflate's
// limit of 1032 to 1, the densest packing of the formats read.
constexpr int64_t kMostPixelsPerByte = 8 * 1032;

// Whether a file of fileSize bytes can hold the picture its header claims; a file that cannot is
// refused before the loader takes memory for the claim. A BMP that is not run-length encoded
// holds every row whole.
bool ClaimFitsFile(
    const FileStart& file, std::string_view type, int64_t width, int64_t height, int64_t fileSize)
{
    const unsigned char* start = file.bytes;
    if (type == "bmp" && file.length >= 34) {
        const int64_t pixelsAt = Le32(start + 10);
        const bool core = Le32(start + 14) == 12; // the oldest header has no compression field
        const int64_t bits = Le16(start + (core ? 24 : 28));
        const uint32_t compression = core ? 0 : Le32(start + 30);
        constexpr uint32_t kRgb = 0;
        constexpr uint32_t kBitFields = 3;
        if (compression == kRgb || compression == kBitFields)
            return pixelsAt <= fileSize && (width * bits + 31) / 32 * 4 * height <= fileSize - pixelsAt;
    }
    return width * height <= fileSize * kMostPixelsPerByte;
}

// Copies the picture into 24-bit rows; an alpha channel is dropped, the colours kept.
Status CopyPixels(GdkPixbuf* pixbuf, PictureFile& picture)
{
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels < 3)
        return UnknownImageFormat;
    const int sourceStride = gdk_pixbuf_get_rowstride(pixbuf);
    const auto stride = static_cast<INT>(Stride24(width));
    std::unique_ptr<BYTE[]> pixels(new (std::nothrow) BYTE[size_t(stride) * size_t(height)]);
    if (!pixels)
        return OutOfMemory;
    const guchar* source = gdk_pixbuf_read_pixels(pixbuf);
    for (int y = 0; y < height; ++y) {
        const guchar* in = source + size_t(y) * size_t(sourceStride);
        BYTE* out = pixels.get() + size_t(y) * size_t(stride);
        for (int x = 0; x < width; ++x, in += channels, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
        std::memset(out, 0, size_t(stride - width * 3));
    }
    picture.width = width;
    picture.height = height;
    picture.stride = stride;
    picture.pixels = std::move(pixels);
    return Ok;
}

} // namespace

Status DecodePictureFile(const WCHAR* path, PictureFile& picture)
{
    picture = PictureFile {};
    if (path == nullptr || !IsValidPathText(path))
        return InvalidParameter;
    const std::string name = platform::ToUtf8(path);

    // Refused unless regular, never waited for: a device or pipe could block the reader for ever.
    // Everything below reads this one open file.
    const platform::FileDescriptor file = platform::OpenRegularFile(name.c_str(), O_RDONLY);
    if (!file)
        return errno == EINVAL ? UnknownImageFormat : StatusOfErrno(errno);
    struct stat info;
    const FileStart start = ReadStart(file.Get());
    if (fstat(file.Get(), &info) != 0 || !HasSaneHeader(start))
        return UnknownImageFormat;

    Announcement announced;
    Loader(nullptr).Announce(file.Get(), announced);
    if (announced.format == nullptr)
        return UnknownImageFormat;
    const int width = announced.width;
    const int height = announced.height;
    gchar* formatName = gdk_pixbuf_format_get_name(announced.format);
    const std::string type = formatName != nullptr ? formatName : "";
    g_free(formatName);
    bool known = false;
    for (std::string_view candidate : kFormats)
        known = known || candidate == type;
    if (!known || width <= 0 || height <= 0)
        return UnknownImageFormat;
    if (const int64_t bytes = Picture24Bytes(width, height); bytes < 0 || bytes > kMaxPictureBytes)
        return OutOfMemory;
    if (!ClaimFitsFile(start, type, width, height, info.st_size))
        return UnknownImageFormat;

    Loader loader(type.c_str());
    if (!loader.IsValid())
        return UnknownImageFormat;
    SizeCheck check {width, height};
    GdkPixbuf* pixbuf = loader.Decode(file.Get(), check);
    if (pixbuf == nullptr || gdk_pixbuf_get_width(pixbuf) != width || gdk_pixbuf_get_height(pixbuf) != height)
        return UnknownImageFormat;
    return CopyPixels(pixbuf, picture);
}

} // namespace Gdiplus::detail
