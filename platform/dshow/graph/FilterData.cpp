/*
 * Converts filter registration data into FilterData, stores it as a versioned little-endian byte
 * string, reads it back, and matches its pins against wanted media types. Writer appends fields to
 * a byte vector and Reader consumes them from a span, in the same order, so Encode and Decode must
 * change together. Decode checks every count against the bytes left, and it refuses data with
 * bytes left over after the last pin.
 */
#include "platform/dshow/graph/FilterData.h"

#include "platform/com/Text.h"

namespace platform {

namespace {

// Written first; Decode rejects any other value.
constexpr uint32_t kFormatVersion = 1;
// The pin flags packed into one word; these bit values are part of the stored format.
constexpr uint32_t kRendered = 1;
constexpr uint32_t kOutput = 2;
constexpr uint32_t kZero = 4;
constexpr uint32_t kMany = 8;
constexpr size_t kGuidBytes = 16;

class Writer {
public:
    // Low byte first: 0x11223344 is written as 44 33 22 11.
    void U32(uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            m_bytes.push_back(static_cast<BYTE>(value >> shift));
    }
    void U16(uint16_t value)
    {
        m_bytes.push_back(static_cast<BYTE>(value));
        m_bytes.push_back(static_cast<BYTE>(value >> 8));
    }
    // Writes the fields one by one rather than the struct's memory, so padding and host byte order
    // do not matter; 16 bytes in all.
    void Guid(const GUID& guid)
    {
        U32(guid.Data1);
        U16(guid.Data2);
        U16(guid.Data3);
        m_bytes.insert(m_bytes.end(), guid.Data4, guid.Data4 + 8);
    }
    // The length prefix counts UTF-8 bytes, not characters, and no terminator is stored.
    void Text(const std::wstring& text)
    {
        const std::string utf8 = ToUtf8(text);
        U32(static_cast<uint32_t>(utf8.size()));
        m_bytes.insert(m_bytes.end(), utf8.begin(), utf8.end());
    }
    std::vector<BYTE> Take() { return std::move(m_bytes); }

private:
    std::vector<BYTE> m_bytes;
};

// Every read checks the bytes left, so damaged data ends the decoding instead of reading past it.
class Reader {
public:
    explicit Reader(std::span<const BYTE> bytes)
        : m_bytes(bytes)
    {
    }

    bool U32(uint32_t& value)
    {
        if (m_bytes.size() < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(m_bytes[i]) << (8 * i);
        m_bytes = m_bytes.subspan(4);
        return true;
    }
    bool Guid(GUID& guid)
    {
        if (m_bytes.size() < kGuidBytes)
            return false;
        // Byte 3 is widened before the 24-bit shift so that a high byte does not shift into the
        // sign bit of the promoted int.
        guid.Data1
            = m_bytes[0] | m_bytes[1] << 8 | m_bytes[2] << 16 | static_cast<uint32_t>(m_bytes[3]) << 24;
        guid.Data2 = static_cast<uint16_t>(m_bytes[4] | m_bytes[5] << 8);
        guid.Data3 = static_cast<uint16_t>(m_bytes[6] | m_bytes[7] << 8);
        for (int i = 0; i < 8; ++i)
            guid.Data4[i] = m_bytes[8 + i];
        m_bytes = m_bytes.subspan(kGuidBytes);
        return true;
    }
    bool Text(std::wstring& text)
    {
        uint32_t length = 0;
        // A length longer than what remains fails before any bytes are taken.
        if (!U32(length) || m_bytes.size() < length)
            return false;
        text = FromUtf8(std::string_view(reinterpret_cast<const char*>(m_bytes.data()), length));
        m_bytes = m_bytes.subspan(length);
        return true;
    }
    // A count of items of at least itemBytes each that the remaining bytes can hold.
    bool Count(uint32_t& count, size_t itemBytes)
    {
        // Bounds a count before it sizes a vector. For example, with 100 bytes left and 32-byte
        // types, any count above 3 fails, so a damaged count cannot cause a huge allocation.
        return U32(count) && count <= m_bytes.size() / itemBytes;
    }
    bool AtEnd() const { return m_bytes.empty(); }

private:
    std::span<const BYTE> m_bytes;
};

bool Matches(const GUID& wanted, const GUID& registered, bool exactMatch)
{
    // A wanted GUID_NULL matches anything; a registered GUID_NULL matches anything only when
    // exactMatch is false.
    if (wanted == GUID_NULL || wanted == registered)
        return true;
    return !exactMatch && registered == GUID_NULL;
}

bool TypeMatches(const RegisteredPinType& wanted, const RegisteredPinType& registered, bool exactMatch)
{
    return Matches(wanted.major, registered.major, exactMatch)
        && Matches(wanted.minor, registered.minor, exactMatch);
}

} // namespace

HRESULT FilterData::FromRegFilter2(const REGFILTER2& data, FilterData& result)
{
    // Only the version-1 layout of REGFILTER2, with rgPins, is read.
    if (data.dwVersion != 1)
        return E_INVALIDARG;
    if (data.cPins > 0 && !data.rgPins)
        return E_POINTER;
    FilterData filter;
    filter.merit = data.dwMerit;
    for (ULONG i = 0; i < data.cPins; ++i) {
        const REGFILTERPINS& source = data.rgPins[i];
        if (source.nMediaTypes > 0 && !source.lpMediaType)
            return E_POINTER;
        RegisteredPin pin;
        // Null strings and GUID pointers become empty text, CLSID_NULL or GUID_NULL, so the stored
        // form holds no nulls.
        pin.name = source.strName ? source.strName : L"";
        pin.rendered = source.bRendered;
        pin.output = source.bOutput;
        pin.zero = source.bZero;
        pin.many = source.bMany;
        pin.connectsToFilter = source.clsConnectsToFilter ? *source.clsConnectsToFilter : CLSID_NULL;
        pin.connectsToPin = source.strConnectsToPin ? source.strConnectsToPin : L"";
        for (UINT t = 0; t < source.nMediaTypes; ++t) {
            const REGPINTYPES& type = source.lpMediaType[t];
            pin.types.push_back({type.clsMajorType ? *type.clsMajorType : GUID_NULL,
                type.clsMinorType ? *type.clsMinorType : GUID_NULL});
        }
        filter.pins.push_back(std::move(pin));
    }
    // result is assigned only on success, so a failure part-way leaves it untouched.
    result = std::move(filter);
    return S_OK;
}

std::vector<BYTE> FilterData::Encode() const
{
    Writer out;
    out.U32(kFormatVersion);
    out.U32(merit);
    out.U32(static_cast<uint32_t>(pins.size()));
    for (const RegisteredPin& pin : pins) {
        out.U32((pin.rendered ? kRendered : 0) | (pin.output ? kOutput : 0) | (pin.zero ? kZero : 0)
            | (pin.many ? kMany : 0));
        out.Text(pin.name);
        out.Guid(pin.connectsToFilter);
        out.Text(pin.connectsToPin);
        out.U32(static_cast<uint32_t>(pin.types.size()));
        for (const RegisteredPinType& type : pin.types) {
            out.Guid(type.major);
            out.Guid(type.minor);
        }
    }
    return out.Take();
}

std::optional<FilterData> FilterData::Decode(std::span<const BYTE> bytes)
{
    // The smallest pin: flags, two empty texts, a GUID and a type count.
    constexpr size_t kMinimumPinBytes = 4 + 4 + kGuidBytes + 4 + 4;
    Reader in(bytes);
    FilterData filter;
    uint32_t version = 0;
    uint32_t pinCount = 0;
    // A pin takes at least 4+4+16+4+4 = 32 bytes, so 64 remaining bytes allow a pin count of at
    // most 2.
    if (!in.U32(version) || version != kFormatVersion || !in.U32(filter.merit)
        || !in.Count(pinCount, kMinimumPinBytes))
        return std::nullopt;
    for (uint32_t i = 0; i < pinCount; ++i) {
        RegisteredPin pin;
        uint32_t flags = 0;
        uint32_t typeCount = 0;
        if (!in.U32(flags) || !in.Text(pin.name) || !in.Guid(pin.connectsToFilter)
            || !in.Text(pin.connectsToPin) || !in.Count(typeCount, 2 * kGuidBytes))
            return std::nullopt;
        pin.rendered = flags & kRendered;
        pin.output = flags & kOutput;
        pin.zero = flags & kZero;
        pin.many = flags & kMany;
        // It is safe to size the vector here because Count has already bounded typeCount by the
        // bytes left.
        pin.types.resize(typeCount);
        for (RegisteredPinType& type : pin.types)
            if (!in.Guid(type.major) || !in.Guid(type.minor))
                return std::nullopt;
        filter.pins.push_back(std::move(pin));
    }
    // Trailing bytes mean the data is not what Encode wrote.
    if (!in.AtEnd())
        return std::nullopt;
    return filter;
}

bool FilterData::HasMatchingPin(
    bool output, std::span<const RegisteredPinType> wanted, bool exactMatch, bool mustRender) const
{
    for (const RegisteredPin& pin : pins) {
        // The direction must match, and with mustRender only pins marked rendered count.
        if (pin.output != output || (mustRender && !pin.rendered))
            continue;
        // An empty wanted list accepts the first pin of the right direction, even one with no
        // types.
        if (wanted.empty())
            return true;
        for (const RegisteredPinType& want : wanted)
            for (const RegisteredPinType& type : pin.types)
                if (TypeMatches(want, type, exactMatch))
                    return true;
    }
    return false;
}

} // namespace platform
