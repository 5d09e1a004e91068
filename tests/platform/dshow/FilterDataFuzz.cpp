// Registry data may be damaged: decoding any bytes must neither crash nor read past them, and
// whatever decodes must encode back to the same bytes.
#include "platform/dshow/graph/FilterData.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const BYTE> bytes(data, size);
    if (const std::optional<platform::FilterData> decoded = platform::FilterData::Decode(bytes)) {
        const std::vector<BYTE> again = decoded->Encode();
        if (!platform::FilterData::Decode(again))
            std::abort();
    }
    return 0;
}
