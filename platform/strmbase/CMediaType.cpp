/*
 * Keeps the format block of AM_MEDIA_TYPE owned by the object. Every constructor, assignment and
 * InitMediaType goes through CopyMediaType or FreeMediaType, and the block comes from
 * CoTaskMemAlloc. MatchesPartial and IsPartiallySpecified treat GUID_NULL as any.
 */
#include "platform/strmbase/CMediaType.h"

#include "platform/com/ComApi.h"

#include <cstring>

CMediaType::CMediaType()
    : AM_MEDIA_TYPE {}
{
    // The base was zeroed above, so the FreeMediaType inside InitMediaType finds nothing to free.
    InitMediaType();
}

CMediaType::CMediaType(const AM_MEDIA_TYPE& other)
    : AM_MEDIA_TYPE {}
{
    CopyMediaType(this, &other);
}

CMediaType::CMediaType(const CMediaType& other)
    : CMediaType(static_cast<const AM_MEDIA_TYPE&>(other))
{
}

CMediaType& CMediaType::operator=(const AM_MEDIA_TYPE& other)
{
    // Without this check, self-assignment would free the format block before copying from it.
    if (&other != this) {
        FreeMediaType(*this);
        CopyMediaType(this, &other);
    }
    return *this;
}

CMediaType& CMediaType::operator=(const CMediaType& other)
{
    return *this = static_cast<const AM_MEDIA_TYPE&>(other);
}

CMediaType::~CMediaType()
{
    FreeMediaType(*this);
}

bool CMediaType::operator==(const CMediaType& other) const
{
    return MediaTypesEqual(*this, other);
}

bool CMediaType::SetFormat(const BYTE* bytes, ULONG length)
{
    if (!AllocFormatBuffer(length))
        return false;
    if (length)
        std::memcpy(pbFormat, bytes, length);
    return true;
}

BYTE* CMediaType::AllocFormatBuffer(ULONG length)
{
    if (length == 0) {
        ResetFormatBuffer();
        return nullptr;
    }
    // A large enough block is reused with only its first length bytes cleared, and cbFormat
    // shrinks to length. An 88-byte block asked for 40 keeps its memory but reports 40, so a later
    // request for 60 allocates anew.
    if (pbFormat && cbFormat >= length) {
        cbFormat = length;
        std::memset(pbFormat, 0, length);
        return pbFormat;
    }
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(length));
    if (!block)
        return nullptr;
    std::memset(block, 0, length);
    // The old block is freed only after the new one exists, so a failed allocation leaves the old
    // format intact.
    ResetFormatBuffer();
    pbFormat = block;
    cbFormat = length;
    return pbFormat;
}

void CMediaType::ResetFormatBuffer()
{
    CoTaskMemFree(pbFormat);
    pbFormat = nullptr;
    cbFormat = 0;
}

void CMediaType::SetSampleSize(ULONG size)
{
    bFixedSizeSamples = size != 0 ? TRUE : FALSE;
    lSampleSize = size;
}

void CMediaType::InitMediaType()
{
    FreeMediaType(*this);
    static_cast<AM_MEDIA_TYPE&>(*this) = AM_MEDIA_TYPE {};
    bFixedSizeSamples = TRUE;
    lSampleSize = 1;
}

bool CMediaType::MatchesPartial(const CMediaType* partial) const
{
    if (partial->majortype != GUID_NULL && partial->majortype != majortype)
        return false;
    if (partial->subtype != GUID_NULL && partial->subtype != subtype)
        return false;
    if (partial->formattype == GUID_NULL)
        return true;
    // A given format type is matched together with its format block.
    if (partial->formattype != formattype || partial->cbFormat != cbFormat)
        return false;
    // When a format type is given, the sizes must match and the bytes must compare equal; two
    // empty formats match without any pointer check.
    return cbFormat == 0
        || (pbFormat && partial->pbFormat && std::memcmp(partial->pbFormat, pbFormat, cbFormat) == 0);
}

bool CMediaType::IsPartiallySpecified() const
{
    return majortype == GUID_NULL || subtype == GUID_NULL || formattype == GUID_NULL;
}
