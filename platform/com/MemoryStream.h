#pragma once
// A growable stream in memory, as CreateStreamOnHGlobal gives it. One thread at a time.
#include "platform/com/ComObject.h"
#include "platform/com/Stream.h"

#include <vector>

namespace platform {

class MemoryStream : public ComObject<IStream, ISequentialStream> {
public:
    HRESULT Read(void* data, ULONG bytes, ULONG* read) override;
    // Writing past the end grows the stream, filling any gap with zeros.
    HRESULT Write(const void* data, ULONG bytes, ULONG* written) override;
    // The position may go past the end; before the start is STG_E_INVALIDFUNCTION.
    HRESULT Seek(LONGLONG move, DWORD origin, ULONGLONG* newPosition) override;
    HRESULT SetSize(ULONGLONG size) override;

private:
    std::vector<BYTE> m_data;
    ULONGLONG m_position = 0;
};

} // namespace platform
