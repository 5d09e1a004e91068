/*
 * Allocates, copies, frees and compares AM_MEDIA_TYPE values whose format blocks live in task
 * memory and whose pUnk holds a counted reference; CreateMediaType undoes a failed CopyMediaType
 * through DeleteMediaType.
 */
#include "platform/dshow/MediaTypes.h"

#include "platform/com/ComApi.h"

#include <cstring>

void FreeMediaType(AM_MEDIA_TYPE& type)
{
    CoTaskMemFree(type.pbFormat);
    // Clearing the pointer, size and pUnk lets a second call free nothing twice.
    type.pbFormat = nullptr;
    type.cbFormat = 0;
    if (type.pUnk) {
        type.pUnk->Release();
        type.pUnk = nullptr;
    }
}

void DeleteMediaType(AM_MEDIA_TYPE* type)
{
    if (!type)
        return;
    FreeMediaType(*type);
    CoTaskMemFree(type);
}

HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source)
{
    if (!target || !source)
        return E_POINTER;
    *target = *source;
    // The shallow copy shares pUnk, so the target takes a reference of its own.
    if (source->pUnk)
        source->pUnk->AddRef();
    // A zero size and a null block both become no block at all.
    if (source->cbFormat == 0 || !source->pbFormat) {
        target->pbFormat = nullptr;
        target->cbFormat = 0;
        return S_OK;
    }
    target->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(source->cbFormat));
    if (!target->pbFormat) {
        target->cbFormat = 0;
        return E_OUTOFMEMORY;
    }
    std::memcpy(target->pbFormat, source->pbFormat, source->cbFormat);
    return S_OK;
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source)
{
    auto* type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!type)
        return nullptr;
    // A failed block allocation leaves the copy holding a pUnk reference and no block, which
    // DeleteMediaType releases.
    if (FAILED(CopyMediaType(type, source))) {
        DeleteMediaType(type);
        return nullptr;
    }
    return type;
}

bool MediaTypesEqual(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b)
{
    // Sample flags, sample size and pUnk are not compared.
    if (a.majortype != b.majortype || a.subtype != b.subtype || a.formattype != b.formattype
        || a.cbFormat != b.cbFormat)
        return false;
    if (a.cbFormat == 0)
        return true;
    // With a nonzero size, two missing blocks count as equal and a single missing one as
    // different.
    if (!a.pbFormat || !b.pbFormat)
        return a.pbFormat == b.pbFormat;
    return std::memcmp(a.pbFormat, b.pbFormat, a.cbFormat) == 0;
}

const VIDEOINFOHEADER* VideoInfoOf(const AM_MEDIA_TYPE& type)
{
    if (type.formattype != FORMAT_VideoInfo || !type.pbFormat || type.cbFormat < sizeof(VIDEOINFOHEADER))
        return nullptr;
    return reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
}
