#pragma once
// A test's own state directory for tests that load the test server: every test ends with no
// server loaded, so the next one sees its own attach, and the server's log reads back.
#include "platform/com/ComApi.h"
#include "tests/platform/com/TestServer.h"
#include "tests/support/IsolatedEnvironment.h"

#include <fstream>
#include <sstream>
#include <string>

class TestServerEnvironment : public testsupport::IsolatedEnvironment {
protected:
    void TearDown() override
    {
        CoFreeUnusedLibraries();
        IsolatedEnvironment::TearDown();
    }

    // The server's "attach" and "detach" lines so far.
    std::string ServerLog() const
    {
        std::ifstream in(StateDirectory() / kTestServerLog);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};
