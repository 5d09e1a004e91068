#pragma once
// Puts a frame into the output picture: scaled by the mode (nearest source pixel), mirrored
// left to right and turned upside down on request. The row and column maps are built once per
// change of sizes or settings; a frame of the output size needing neither turn is one copy.
// [one thread at a time]
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

enum class ScaleMode : int {
    Fit = 0, // the whole frame, centred, black bars where the shapes differ
    Fill = 1, // the whole picture covered, the frame's overhang cropped equally on both sides
    Stretch = 2, // both sides scaled independently
};

struct PictureLayout {
    ScaleMode mode = ScaleMode::Fit;
    bool mirror = false;
    bool upsideDown = false;

    bool operator==(const PictureLayout&) const = default;
};

class PictureScaler {
public:
    // source: bottom-up RGB24 sourceWidth x sourceHeight; target likewise. Sizes positive.
    void Scale(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* target, int targetWidth,
        int targetHeight, const PictureLayout& layout)
    {
        ScaleRows(source, sourceWidth, sourceHeight, target, targetWidth, targetHeight, layout, 0, targetHeight);
    }
    // The same for target rows firstRow up to endRow only, so a caller can work on each band
    // while it is in the cache.
    void ScaleRows(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* target, int targetWidth,
        int targetHeight, const PictureLayout& layout, int firstRow, int endRow);

private:
    void Prepare(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, const PictureLayout& layout);

    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
    int m_targetWidth = 0;
    int m_targetHeight = 0;
    PictureLayout m_layout;
    bool m_direct = false; // same size, no mirror: rows are copied whole
    // For each target column, the source byte offset in its row, or -1 for black.
    std::vector<int32_t> m_columns;
    // For each target row, the source row, or -1 for black.
    std::vector<int32_t> m_rows;
};

} // namespace kit
