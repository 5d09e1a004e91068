// The converter server's class table and registration data. Each
// converter is registered with normal merit, its input pin taking its webcam format and its
// output pin giving RGB24, so intelligent connect inserts it between a webcam and an RGB24
// input.
#include "platform/dshow/converters/ConverterFilter.h"
#include "platform/strmbase/CFactoryTemplate.h"

#include <cstring>
#include <iterator>
#include <new>

namespace {

using platform::ConverterFilter;
using platform::kConverterClasses;

template <size_t N> CUnknown* CreateConverter(IUnknown* outer, HRESULT* hr)
{
    const platform::ConverterClass& converterClass = kConverterClasses[N];
    for (const platform::FormatConverter& converter : platform::FormatConverters()) {
        if (std::strcmp(converter.name, converterClass.format) == 0) {
            auto* filter = new (std::nothrow) ConverterFilter(outer, converterClass, converter);
            if (!filter)
                *hr = E_OUTOFMEMORY;
            return filter;
        }
    }
    *hr = CLASS_E_CLASSNOTAVAILABLE;
    return nullptr;
}

template <size_t N> struct Registration {
    static constexpr AMOVIESETUP_MEDIATYPE kInput {&MEDIATYPE_Video, &kConverterClasses[N].inputSubtype};
    static constexpr AMOVIESETUP_MEDIATYPE kOutput {&MEDIATYPE_Video, &MEDIASUBTYPE_RGB24};
    static constexpr AMOVIESETUP_PIN kPins[] = {
        {L"XForm In", FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, &kInput},
        {L"XForm Out", FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, &kOutput},
    };
    static constexpr AMOVIESETUP_FILTER kFilter {
        &kConverterClasses[N].clsid, kConverterClasses[N].name, MERIT_NORMAL, 2, kPins};
};

template <size_t N> constexpr CFactoryTemplate Template()
{
    return {kConverterClasses[N].name, &kConverterClasses[N].clsid, CreateConverter<N>, nullptr,
        &Registration<N>::kFilter};
}

} // namespace

CFactoryTemplate g_Templates[] = {Template<0>(), Template<1>(), Template<2>(), Template<3>(), Template<4>()};
int g_cTemplates = std::size(g_Templates);
static_assert(std::size(g_Templates) == std::size(kConverterClasses), "one class table row per converter");
