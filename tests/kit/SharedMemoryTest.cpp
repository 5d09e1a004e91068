// Channel objects are trusted only when they are the user's own and nobody else may open them.
#include "kit/SharedMemory.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kit::SharedMemory;

class SharedMemoryTest : public ::testing::Test {
protected:
    ~SharedMemoryTest() override { shm_unlink(m_name.c_str()); }

    // An object made outside the channel, as another program would leave it.
    void Plant(mode_t mode, uid_t owner)
    {
        const int fd = shm_open(m_name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, 4096), 0);
        ASSERT_EQ(fchmod(fd, mode), 0);
        if (owner != geteuid()) {
            ASSERT_EQ(fchown(fd, owner, static_cast<gid_t>(-1)), 0);
        }
        close(fd);
    }

    const std::string m_name = "/tw-shared-memory-test-" + std::to_string(getpid());
};

TEST_F(SharedMemoryTest, OwnPrivateObjectOpens)
{
    SharedMemory created;
    ASSERT_EQ(created.Open(m_name, 4096, true), 0);
    SharedMemory reader;
    EXPECT_EQ(reader.Open(m_name, 0, false), 0);
    EXPECT_EQ(reader.Size(), 4096u);
}

TEST_F(SharedMemoryTest, ObjectOthersMayOpenIsRefused)
{
    for (mode_t mode : {0644, 0660, 0606}) {
        SCOPED_TRACE(mode);
        shm_unlink(m_name.c_str());
        Plant(mode, geteuid());
        SharedMemory writer;
        EXPECT_EQ(writer.Open(m_name, 4096, true), EACCES);
        SharedMemory reader;
        EXPECT_EQ(reader.Open(m_name, 0, false), EACCES);
        EXPECT_FALSE(reader.IsOpen());
    }
}

TEST_F(SharedMemoryTest, AnotherUsersObjectIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving an object to another user needs root";
    Plant(0600, 4242);
    SharedMemory writer;
    EXPECT_EQ(writer.Open(m_name, 4096, true), EACCES);
    SharedMemory reader;
    EXPECT_EQ(reader.Open(m_name, 0, false), EACCES);
}

} // namespace
