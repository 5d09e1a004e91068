#pragma once
// The FreeType library, shared by every face made from it and released with the last one;
// creating and releasing faces is serialised, as FreeType asks.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <mutex>
#include <string>

namespace Gdiplus::detail {

class FreeTypeLibrary {
public:
    // [any thread] The library, made anew when no face holds it; null when FreeType fails.
    static std::shared_ptr<FreeTypeLibrary> Get();
    ~FreeTypeLibrary();

    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;

    // [any thread] The face in the file, or null.
    FT_Face OpenFace(const std::string& file, int index);
    // [any thread]
    void CloseFace(FT_Face face);

private:
    explicit FreeTypeLibrary(FT_Library handle)
        : m_handle(handle)
    {
    }

    FT_Library m_handle;
    std::mutex m_mutex;
};

} // namespace Gdiplus::detail
