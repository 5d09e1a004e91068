#pragma once
// A temporary state directory with COM initialised on the test's thread and in-process servers
// registered into it, in the order given (the graph server, which holds the filter mapper,
// before the servers that register filters with it).
#include "platform/com/ComApi.h"
#include "platform/com/ServerRegistration.h"
#include "tests/support/IsolatedEnvironment.h"

#include <initializer_list>
#include <vector>

namespace testsupport {

class ServerEnvironment : public IsolatedEnvironment {
protected:
    explicit ServerEnvironment(std::initializer_list<const char*> servers)
        : m_servers(servers)
    {
    }
    explicit ServerEnvironment(std::vector<const char*> servers)
        : m_servers(std::move(servers))
    {
    }

    void SetUp() override
    {
        IsolatedEnvironment::SetUp();
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        for (const char* server : m_servers)
            ASSERT_EQ(platform::RegisterServerLibrary(server, false), S_OK) << server;
    }
    void TearDown() override
    {
        CoFreeUnusedLibraries();
        CoUninitialize();
        IsolatedEnvironment::TearDown();
    }

private:
    std::vector<const char*> m_servers;
};

} // namespace testsupport
