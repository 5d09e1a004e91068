#pragma once
// A filter's registration data as a server declares it (constant tables that live as long as
// the library), and how it reaches either generation of the filter mapper.
#include "platform/dshow/FilterMapper.h"

using AMOVIESETUP_MEDIATYPE = REGPINTYPES;
using AMOVIESETUP_PIN = REGFILTERPINS;

struct AMOVIESETUP_FILTER {
    const CLSID* clsID;
    LPCWSTR strName;
    DWORD dwMerit;
    UINT nPins;
    const AMOVIESETUP_PIN* lpPin;
};

// Removes the filter's earlier registration and, when registering, registers it again (in
// the mapper's default category). The mapper's not-found answer counts as success.
HRESULT RegisterFilterSetup(IFilterMapper2* mapper, const AMOVIESETUP_FILTER& setup, bool registering);
HRESULT RegisterFilterSetup(IFilterMapper* mapper, const AMOVIESETUP_FILTER& setup, bool registering);
