#pragma once
// A temporary state directory with the graph server registered and COM initialised on the
// test's thread.
#include "platform/com/ComApi.h"
#include "platform/com/ServerRegistration.h"
#include "tests/support/IsolatedEnvironment.h"

class GraphServerEnvironment : public testsupport::IsolatedEnvironment {
protected:
    void SetUp() override
    {
        IsolatedEnvironment::SetUp();
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        ASSERT_EQ(platform::RegisterServerLibrary(TW_GRAPH_SERVER, false), S_OK);
    }
    void TearDown() override
    {
        CoFreeUnusedLibraries();
        CoUninitialize();
        IsolatedEnvironment::TearDown();
    }
};
