#pragma once
// Gives each test its own temporary HOME and platform state directory, so tests never touch
// the user's files and can run in parallel processes.
#include <gtest/gtest.h>

#include <filesystem>

namespace testsupport {

class IsolatedEnvironment : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& Root() const { return m_root; }
    std::filesystem::path Home() const { return m_root / "home"; }
    std::filesystem::path StateDirectory() const { return m_root / "state"; }

private:
    std::filesystem::path m_root;
};

// A fresh empty folder below the system's temporary folder.
std::filesystem::path MakeTemporaryDirectory();

} // namespace testsupport
