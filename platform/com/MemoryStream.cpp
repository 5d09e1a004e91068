/*
 * Implements an IStream over a growable byte vector plus a position that may sit past the end.
 * Read copies bytes from the position onward. Write grows the vector through SetSize when it
 * reaches past the end. Seek moves only the position. CreateStreamOnHGlobal hands out a new, empty
 * stream when it is given no memory handle.
 */
#include "platform/com/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform {

HRESULT MemoryStream::Read(void* data, ULONG bytes, ULONG* read)
{
    if (read)
        *read = 0;
    if (!data && bytes > 0)
        return E_POINTER;
    // If the position is at or past the end, nothing is available, so the subtraction cannot wrap.
    const ULONGLONG available = m_position < m_data.size() ? m_data.size() - m_position : 0;
    // Example: size 10, position 7, 5 bytes asked: 3 are available, 3 are copied, and the result
    // is S_FALSE.
    const auto count = static_cast<ULONG>(std::min<ULONGLONG>(bytes, available));
    if (count > 0)
        std::memcpy(data, m_data.data() + m_position, count);
    m_position += count;
    if (read)
        *read = count;
    return count == bytes ? S_OK : S_FALSE;
}

HRESULT MemoryStream::Write(const void* data, ULONG bytes, ULONG* written)
{
    if (written)
        *written = 0;
    if (!data && bytes > 0)
        return E_POINTER;
    // Returning here keeps an empty write from growing a stream whose position lies past its end.
    if (bytes == 0)
        return S_OK;
    const ULONGLONG end = m_position + bytes;
    // The first test catches a sum that wrapped around ULONGLONG; the second catches a size the
    // vector cannot hold.
    if (end < m_position || end > m_data.max_size())
        return STG_E_MEDIUMFULL;
    // Growing zero-fills the new bytes. Example: a 10-byte stream at position 20 that writes 4
    // bytes becomes 24 bytes long, with bytes 10 to 19 zero.
    if (end > m_data.size()) {
        if (const HRESULT hr = SetSize(end); FAILED(hr))
            return hr;
    }
    std::memcpy(m_data.data() + m_position, data, bytes);
    m_position = end;
    if (written)
        *written = bytes;
    return S_OK;
}

HRESULT MemoryStream::Seek(LONGLONG move, DWORD origin, ULONGLONG* newPosition)
{
    LONGLONG base;
    switch (origin) {
    case STREAM_SEEK_SET:
        base = 0;
        break;
    case STREAM_SEEK_CUR:
        base = static_cast<LONGLONG>(m_position);
        break;
    case STREAM_SEEK_END:
        base = static_cast<LONGLONG>(m_data.size());
        break;
    default:
        return STG_E_INVALIDFUNCTION;
    }
    LONGLONG target;
    // Rejects a base plus move that overflows LONGLONG, and any target before the start.
    if (__builtin_add_overflow(base, move, &target) || target < 0)
        return STG_E_INVALIDFUNCTION;
    // A target past the end is kept; the stream grows only when something is written there.
    m_position = static_cast<ULONGLONG>(target);
    if (newPosition)
        *newPosition = m_position;
    return S_OK;
}

HRESULT MemoryStream::SetSize(ULONGLONG size)
{
    // Checked before the cast, so a size too big for size_t is refused instead of being truncated.
    if (size > m_data.max_size())
        return STG_E_MEDIUMFULL;
    // Resizing may throw, and no exception may leave a COM method. A shrink leaves m_position
    // unchanged, so the position can end up past the end.
    try {
        m_data.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return STG_E_MEDIUMFULL;
    }
    return S_OK;
}

} // namespace platform

HRESULT CreateStreamOnHGlobal(void* handle, BOOL, IStream** stream)
{
    if (!stream)
        return E_INVALIDARG;
    *stream = nullptr;
    if (handle)
        return E_INVALIDARG; // no global memory handles here
    *stream = new (std::nothrow) platform::MemoryStream;
    return *stream ? S_OK : E_OUTOFMEMORY;
}
