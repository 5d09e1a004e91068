/*
 * Gives each test a fresh temporary root with home and state folders below it and points HOME and
 * the platform's state variable at them. It clears the XDG overrides and selects Qt's offscreen
 * platform, then deletes the whole root on teardown.
 */
#include "tests/support/IsolatedEnvironment.h"

#include <cstdlib>
#include <string>

namespace testsupport {

std::filesystem::path MakeTemporaryDirectory()
{
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern string itself becomes the path
    // of the new folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void IsolatedEnvironment::SetUp()
{
    m_root = MakeTemporaryDirectory();
    std::filesystem::create_directories(Home());
    std::filesystem::create_directories(StateDirectory());
    // The platform trusts a state directory only when nobody else can write it.
    std::filesystem::permissions(StateDirectory(), std::filesystem::perms::owner_all);
    setenv("HOME", Home().c_str(), 1);
    setenv("TARNWICK_STATE_DIR", StateDirectory().c_str(), 1);
    // These are cleared so that no XDG path outside the root takes precedence over HOME.
    unsetenv("XDG_STATE_HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

void IsolatedEnvironment::TearDown()
{
    // Errors are swallowed, so a failed cleanup does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

} // namespace testsupport
