// The TarnwickFilter in-process server: its class table and the keying filter's registration
// data. The five exported entry points and everything else come from the base classes.
#include "filter/CEZrgb24.h"
#include "filter/CEZrgb24Properties.h"
#include "platform/strmbase/DllEntry.h"

namespace {

const AMOVIESETUP_MEDIATYPE kPinTypes {&MEDIATYPE_Video, &MEDIASUBTYPE_NULL};
const AMOVIESETUP_PIN kPins[] = {
    {L"Input", FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, &kPinTypes},
    {L"Output", FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, &kPinTypes},
};
// The closing parenthesis belongs to the registered name. The merit keeps automatic graph
// building from ever choosing the filter.
const AMOVIESETUP_FILTER kKeyingFilterSetup {
    &CLSID_KeyingFilter, L"Tarnwick Filter)", MERIT_DO_NOT_USE, 2, kPins};

} // namespace

CFactoryTemplate g_Templates[] = {
    {L"Image Effects", &CLSID_KeyingFilter, CEZrgb24::CreateInstance, nullptr, &kKeyingFilterSetup},
    {L"Special Effects", &CLSID_KeyingFilterPropertyPage, CEZrgb24Properties::CreateInstance, nullptr, nullptr},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);
