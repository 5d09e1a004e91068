/*
 * A transform filter that accepts any input type and offers exactly the input's current type as
 * its output. It asks for a single buffer of that type's sample size and copies each sample's
 * bytes across unchanged.
 */
#include "tests/support/filters/CopyTransform.h"

#include "platform/dshow/DshowResults.h"
#include "platform/strmbase/CTransformInputPin.h"

#include <algorithm>

namespace testfilters {

CopyTransform::CopyTransform()
    : CTransformFilter(L"Copy", nullptr, CLSID_CopyTransform)
{
}

HRESULT CopyTransform::CheckInputType(const CMediaType*)
{
    return S_OK;
}

HRESULT CopyTransform::CheckTransform(const CMediaType* input, const CMediaType* output)
{
    // Output must match input exactly, since the bytes are copied without any conversion.
    return *input == *output ? S_OK : E_FAIL;
}

HRESULT CopyTransform::GetMediaType(int position, CMediaType* type)
{
    if (position != 0)
        return VFW_S_NO_MORE_ITEMS;
    *type = m_input->CurrentMediaType();
    return S_OK;
}

HRESULT CopyTransform::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props)
{
    props->cBuffers = 1;
    // One buffer of the input type's sample size is requested: a 640x480 RGB24 type asks for
    // 921600 bytes.
    props->cbBuffer = static_cast<LONG>(m_input->CurrentMediaType().GetSampleSize());
    ALLOCATOR_PROPERTIES actual {};
    return allocator->SetProperties(props, &actual);
}

HRESULT CopyTransform::Transform(IMediaSample* input, IMediaSample* output)
{
    BYTE* from = nullptr;
    BYTE* to = nullptr;
    input->GetPointer(&from);
    output->GetPointer(&to);
    std::copy(from, from + input->GetActualDataLength(), to);
    // The output length is set to the number of bytes copied, so downstream sees exactly the
    // input's data.
    return output->SetActualDataLength(input->GetActualDataLength());
}

} // namespace testfilters
