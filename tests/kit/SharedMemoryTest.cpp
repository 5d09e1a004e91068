// Channel objects are trusted only when they are the user's own regular files that nobody else
// may open, are never reached through a symbolic link, and are made only where nothing is.
#include "kit/SharedMemory.h"
#include "platform/com/FileDescriptor.h"
#include "tests/support/IsolatedEnvironment.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kit::SharedMemory;

// Root() is the test's folder; m_folder keeps a descriptor to it because SharedMemory's Create and
// Open take a folder descriptor and a name, and Plant resolves names through it the same way.
class SharedMemoryTest : public testsupport::IsolatedEnvironment {
protected:
    void SetUp() override
    {
        IsolatedEnvironment::SetUp();
        m_folder = platform::FileDescriptor(open(Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(m_folder);
    }

    // An object made outside the channel, as another program would leave it.
    void Plant(const char* name, mode_t mode, uid_t owner)
    {
        // O_EXCL makes planting fail on a name that already exists; the object is made 0600 and
        // then given its real mode with fchmod, which the umask does not affect.
        const int fd = openat(m_folder.Get(), name, O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, 4096), 0);
        ASSERT_EQ(fchmod(fd, mode), 0);
        // Changing the owner needs privilege, so fchown is only called for a foreign owner; a
        // group of -1 leaves the group unchanged.
        if (owner != geteuid()) {
            ASSERT_EQ(fchown(fd, owner, static_cast<gid_t>(-1)), 0);
        }
        close(fd);
    }

    platform::FileDescriptor m_folder;
};

TEST_F(SharedMemoryTest, OwnPrivateObjectOpensWholeOrInPart)
{
    SharedMemory created;
    ASSERT_EQ(created.Create(m_folder.Get(), "object", 8192), 0);
    struct stat status {};
    ASSERT_EQ(stat((Root() / "object").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // st_blocks counts 512-byte units, so at least 8192 bytes must actually be allocated rather
    // than left sparse.
    EXPECT_GE(status.st_blocks * 512, 8192) << "the memory is reserved at creation";
    SharedMemory reader;
    EXPECT_EQ(reader.Open(m_folder.Get(), "object", 0), 0);
    EXPECT_EQ(reader.Size(), 8192u);
    // The last argument is a minimum size: 0 maps the whole 8192 bytes, 4096 maps only that much,
    // and 8193 is more than the object holds.
    EXPECT_EQ(reader.Open(m_folder.Get(), "object", 4096), 0);
    EXPECT_EQ(reader.Size(), 4096u);
    EXPECT_EQ(reader.Open(m_folder.Get(), "object", 8193), EPROTO) << "shorter than asked for";
    EXPECT_EQ(reader.Open(m_folder.Get(), "missing", 0), ENOENT);
}

TEST_F(SharedMemoryTest, WhatIsNotTheUsersOwnPrivateFileIsRefusedAndLeftAsItIs)
{
    Plant("open-to-others", 0644, geteuid());
    Plant("group", 0660, geteuid());
    ASSERT_EQ(symlinkat("open-to-others", m_folder.Get(), "link"), 0);
    ASSERT_EQ(mkfifoat(m_folder.Get(), "fifo", 0600), 0);
    ASSERT_EQ(mkdirat(m_folder.Get(), "folder", 0700), 0);
    struct Case {
        const char* name;
        int expected;
    };
    // Readable by group or others, or a FIFO, gives EACCES; the link gives ELOOP rather than being
    // followed; the directory gives EISDIR.
    const Case cases[] = {
        {"open-to-others", EACCES}, {"group", EACCES}, {"link", ELOOP}, {"fifo", EACCES}, {"folder", EISDIR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedMemory reader;
        EXPECT_EQ(reader.Open(m_folder.Get(), c.name, 0), c.expected);
        EXPECT_FALSE(reader.IsOpen());
        SharedMemory writer;
        EXPECT_EQ(writer.Create(m_folder.Get(), c.name, 4096), EEXIST) << "made only where nothing is";
    }
    struct stat status {};
    // lstat inspects the link itself, so this shows that neither the refused Open nor the refused
    // Create replaced it.
    ASSERT_EQ(lstat((Root() / "link").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << "a refused name is not removed";
}

TEST_F(SharedMemoryTest, AnotherUsersObjectIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving an object to another user needs root";
    // Mode 0600 matches an accepted object, so only the owner differs.
    Plant("theirs", 0600, 65534);
    SharedMemory reader;
    EXPECT_EQ(reader.Open(m_folder.Get(), "theirs", 0), EACCES);
}

} // namespace
