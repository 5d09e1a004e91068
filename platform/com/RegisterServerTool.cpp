// tw_regsvr [-u] LIBRARY...: registers (or with -u unregisters) in-process servers into the
// platform state directory, the installer's registration step.
#include "platform/com/ServerRegistration.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    bool unregister = false;
    int first = 1;
    if (first < argc && std::strcmp(argv[first], "-u") == 0) {
        unregister = true;
        ++first;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: tw_regsvr [-u] LIBRARY...\n");
        return 2;
    }
    int failures = 0;
    for (int i = first; i < argc; ++i) {
        const HRESULT hr = platform::RegisterServerLibrary(argv[i], unregister);
        if (FAILED(hr)) {
            std::fprintf(stderr, "tw_regsvr: %s of %s failed: 0x%08X\n",
                unregister ? "unregistering" : "registering", argv[i], static_cast<unsigned>(hr));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
