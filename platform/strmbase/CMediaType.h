#pragma once
// A media type as a value: copying copies the format block, destruction frees it.
#include "platform/dshow/MediaTypes.h"

class CMediaType : public AM_MEDIA_TYPE {
public:
    // An empty type: no major type, fixed-size samples of 1 byte, no format.
    CMediaType();
    // Deep copies; a format block that cannot be allocated leaves the copy without one.
    CMediaType(const AM_MEDIA_TYPE& other);
    CMediaType(const CMediaType& other);
    CMediaType& operator=(const AM_MEDIA_TYPE& other);
    CMediaType& operator=(const CMediaType& other);
    ~CMediaType();

    // Same major type, subtype and format type and the same format bytes.
    bool operator==(const CMediaType& other) const;

    // Has a major type.
    bool IsValid() const { return majortype != GUID_NULL; }
    const GUID* Type() const { return &majortype; }
    const GUID* Subtype() const { return &subtype; }
    const GUID* FormatType() const { return &formattype; }
    void SetType(const GUID* type) { majortype = *type; }
    void SetSubtype(const GUID* type) { subtype = *type; }
    void SetFormatType(const GUID* type) { formattype = *type; }

    BYTE* Format() const { return pbFormat; }
    ULONG FormatLength() const { return cbFormat; }
    // Replaces the format block with a copy of bytes; false when it cannot be allocated.
    bool SetFormat(const BYTE* bytes, ULONG length);
    // A zeroed format block of length bytes (the old one kept when it is as large); NULL when
    // it cannot be allocated.
    BYTE* AllocFormatBuffer(ULONG length);
    void ResetFormatBuffer();

    bool IsFixedSize() const { return bFixedSizeSamples != FALSE; }
    bool IsTemporalCompressed() const { return bTemporalCompression != FALSE; }
    ULONG GetSampleSize() const { return IsFixedSize() ? lSampleSize : 0; }
    // A size of 0 means variable-size samples.
    void SetSampleSize(ULONG size);
    void SetVariableSize() { bFixedSizeSamples = FALSE; }
    void SetTemporalCompression(BOOL compressed) { bTemporalCompression = compressed; }

    // Back to the empty type, the format freed.
    void InitMediaType();
    // A partial type (GUID_NULL where any is accepted) is matched by every type that agrees
    // with it where it is specified.
    bool MatchesPartial(const CMediaType* partial) const;
    bool IsPartiallySpecified() const;
};
