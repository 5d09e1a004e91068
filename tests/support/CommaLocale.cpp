/*
 * Puts LC_NUMERIC into the de_DE locale so that numbers are written with a decimal comma. When
 * that locale is missing, localedef builds it into dir and the C library is pointed there. The
 * result is true only if the locale in effect really uses a comma.
 */
#include "tests/support/CommaLocale.h"

#include <clocale>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace testsupport {

bool SetCommaLocale(const std::filesystem::path& dir)
{
    // A null result means the locale could not be loaded, and only then is it built.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
        const std::string target = (dir / "de_DE.utf8").string();
        char* argv[] = {const_cast<char*>("localedef"), const_cast<char*>("-i"), const_cast<char*>("de_DE"),
            const_cast<char*>("-f"), const_cast<char*>("UTF-8"), const_cast<char*>(target.c_str()), nullptr};
        pid_t child = 0;
        int status = 0;
        // A failed spawn, a failed wait, an abnormal end or a nonzero exit of localedef each count
        // as failure.
        if (posix_spawnp(&child, "localedef", nullptr, nullptr, argv, environ) != 0
            || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return false;
        // LOCPATH has to be set before the second setlocale, so that the C library finds the
        // locale just built in dir.
        setenv("LOCPATH", dir.c_str(), 1);
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
            return false;
    }
    // The answer rests on what the loaded locale writes, not only on setlocale having succeeded.
    return std::string(std::localeconv()->decimal_point) == ",";
}

} // namespace testsupport
