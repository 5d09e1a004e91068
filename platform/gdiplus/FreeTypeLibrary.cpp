/*
 * Shares one FreeType library among the faces opened from it, and serialises the opening and
 * closing of faces on it.
 */
#include "platform/gdiplus/FreeTypeLibrary.h"

namespace Gdiplus::detail {

std::shared_ptr<FreeTypeLibrary> FreeTypeLibrary::Get()
{
    static std::mutex mutex;
    // Held weakly, so the library is released when its last holder drops it, and a later Get makes
    // a new one.
    static std::weak_ptr<FreeTypeLibrary> current;
    std::lock_guard lock(mutex);
    std::shared_ptr<FreeTypeLibrary> library = current.lock();
    if (!library) {
        FT_Library handle = nullptr;
        if (FT_Init_FreeType(&handle) != 0)
            return nullptr;
        library.reset(new FreeTypeLibrary(handle));
        current = library;
    }
    return library;
}

FreeTypeLibrary::~FreeTypeLibrary()
{
    FT_Done_FreeType(m_handle);
}

FT_Face FreeTypeLibrary::OpenFace(const std::string& file, int index)
{
    std::lock_guard lock(m_mutex);
    FT_Face face = nullptr;
    return FT_New_Face(m_handle, file.c_str(), index, &face) == 0 ? face : nullptr;
}

void FreeTypeLibrary::CloseFace(FT_Face face)
{
    std::lock_guard lock(m_mutex);
    FT_Done_Face(face);
}

} // namespace Gdiplus::detail
