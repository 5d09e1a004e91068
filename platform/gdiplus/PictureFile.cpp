#include "platform/gdiplus/PictureFile.h"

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
        const auto c = static_cast<uint32_t>(*p);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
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

class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// The size the loader announces must be the size checked before decoding; a file changed in
// between is refused, and the loader is told to make the smallest picture it can.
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
        gdk_pixbuf_loader_set_size(loader, 1, 1);
    }
}

void OnAreaUpdated(GdkPixbufLoader*, int, int y, int, int height, gpointer data)
{
    auto* check = static_cast<SizeCheck*>(data);
    check->rowsDecoded = std::max(check->rowsDecoded, y + height);
}

// A loader that is closed exactly once: a failed write closes it by itself, and one left
// unclosed complains when released.
class Loader {
public:
    explicit Loader(const char* type)
        : m_loader(gdk_pixbuf_loader_new_with_type(type, nullptr))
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

uint32_t Le32(const unsigned char* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// What the loaders take on trust before anything is decoded. A BMP's second header names its
// own length, and the loader makes a buffer of that length first: the longest header there is
// has 124 bytes. Its count of palette colours sizes the next buffer: a palette holds at most
// 256 colours. A file claiming gigabytes for either is refused before the loader sees it.
bool HasSaneHeader(int fd)
{
    unsigned char start[50] = {};
    const ssize_t got = pread(fd, start, sizeof start, 0);
    if (got < 18 || start[0] != 'B' || start[1] != 'M')
        return true;
    const uint32_t headerBytes = Le32(start + 14);
    if (headerBytes < 12 || headerBytes > 124)
        return false;
    return headerBytes < 40 || Le32(start + 46) <= 256;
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

    // Non-blocking, and refused unless regular: a device or pipe could block the reader for ever.
    const FileDescriptor file(open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.Get() < 0)
        return StatusOfErrno(errno);
    struct stat info;
    if (fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) || !HasSaneHeader(file.Get()))
        return UnknownImageFormat;

    int width = 0;
    int height = 0;
    GdkPixbufFormat* format = gdk_pixbuf_get_file_info(name.c_str(), &width, &height);
    if (format == nullptr)
        return UnknownImageFormat;
    gchar* formatName = gdk_pixbuf_format_get_name(format);
    const std::string type = formatName != nullptr ? formatName : "";
    g_free(formatName);
    bool known = false;
    for (std::string_view candidate : kFormats)
        known = known || candidate == type;
    if (!known || width <= 0 || height <= 0)
        return UnknownImageFormat;
    if (const int64_t bytes = Picture24Bytes(width, height); bytes < 0 || bytes > kMaxPictureBytes)
        return OutOfMemory;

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
