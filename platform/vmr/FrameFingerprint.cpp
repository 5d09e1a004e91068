/*
 * Hashes a frame with XXH3: first its width, height, pixel size and orientation, then each row's
 * pixel bytes in memory order without the stride padding, so equal pictures give equal
 * fingerprints whatever their padding.
 */
#include "platform/vmr/FrameFingerprint.h"

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>
#if defined(__x86_64__)
#include <xxh_x86dispatch.h> // the widest vectors the processor has
#endif

#include <cstddef>

namespace vmr {

uint64_t FrameFingerprint(const FrameLayout& layout, const uint8_t* bytes)
{
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    const int shape[] = {layout.width, layout.height, layout.bytesPerPixel, layout.bottomUp ? 1 : 0};
    XXH3_64bits_update(&state, shape, sizeof shape);
    const size_t rowBytes = static_cast<size_t>(layout.width) * static_cast<size_t>(layout.bytesPerPixel);
    // With rows packed back to back, one update feeds the same bytes the row loop would.
    if (static_cast<size_t>(layout.stride) == rowBytes) {
        XXH3_64bits_update(&state, bytes, rowBytes * static_cast<size_t>(layout.height));
    } else {
        for (int y = 0; y < layout.height; ++y)
            XXH3_64bits_update(
                &state, bytes + static_cast<size_t>(y) * static_cast<size_t>(layout.stride), rowBytes);
    }
    return XXH3_64bits_digest(&state);
}

} // namespace vmr
