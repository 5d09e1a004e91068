// tw_install_test_camera [--remove] <description file>...
// Installs (or removes) test cameras in the video-input category of the platform state
// directory the environment names, as ./run.sh does for the demo camera.
#include "platform/capture/TestCameraRegistration.h"

#include <cstdio>
#include <string_view>

int main(int argc, char** argv)
{
    bool remove = argc > 1 && std::string_view(argv[1]) == "--remove";
    const int first = remove ? 2 : 1;
    if (argc <= first) {
        std::fprintf(stderr, "usage: %s [--remove] <description file>...\n", argv[0]);
        return 2;
    }
    int failures = 0;
    for (int i = first; i < argc; ++i) {
        std::string error;
        HRESULT hr = S_OK;
        if (remove)
            hr = platform::RemoveTestCamera(argv[i]);
        else
            hr = platform::InstallTestCamera(argv[i], error);
        if (FAILED(hr)) {
            std::fprintf(stderr, "%s: %s (0x%08x)\n", argv[i], error.empty() ? "failed" : error.c_str(),
                static_cast<unsigned>(hr));
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
