#pragma once
// One row of a server's class table (g_Templates): what the server calls the class, its class
// identifier, how to make one, what to do when the library loads and unloads, and the filter's
// registration data when the class is a filter.
#include "platform/strmbase/AMovieSetup.h"
#include "platform/strmbase/CUnknown.h"

// Makes an object, aggregated when outer is given. A failure is stored through hr (which may
// hold a failure afterwards even with an object returned: the caller deletes it then).
using LPFNNewCOMObject = CUnknown* (*)(IUnknown* outer, HRESULT* hr);
// Called with TRUE when the library is loaded and FALSE when it is unloaded.
using LPFNInitRoutine = void (*)(BOOL loading, const CLSID* clsid);

struct CFactoryTemplate {
    const WCHAR* m_Name;
    const CLSID* m_ClsID;
    LPFNNewCOMObject m_lpfnNew;
    LPFNInitRoutine m_lpfnInit;
    const AMOVIESETUP_FILTER* m_pAMovieSetup_Filter;

    bool IsClassID(REFCLSID clsid) const { return *m_ClsID == clsid; }
    CUnknown* CreateInstance(IUnknown* outer, HRESULT* hr) const { return m_lpfnNew(outer, hr); }
};

// The server's class table, defined once by each server.
extern CFactoryTemplate g_Templates[];
extern int g_cTemplates;
