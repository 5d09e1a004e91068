#pragma once
// A locale that writes decimal commas, for tests of text that must stay in the "C" locale's
// form whatever locale the process runs in.
#include <filesystem>

namespace testsupport {

// Sets LC_NUMERIC to a locale that writes decimal commas: de_DE when installed, else one built
// into dir from the system's locale sources. False when neither can be had.
bool SetCommaLocale(const std::filesystem::path& dir);

} // namespace testsupport
