/*
 * Exercises the in-memory IStream that CreateStreamOnHGlobal returns when it is given no handle:
 * writing, reading, seeking, resizing and the error codes each reports. Each test builds its own
 * stream through NewStream, so no state carries from one test to the next.
 */
#include "platform/com/Stream.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

ComPtr<IStream> NewStream()
{
    ComPtr<IStream> stream;
    // EXPECT rather than ASSERT, since gtest's fatal assertions only compile in functions
    // returning void.
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive()), S_OK);
    return stream;
}

TEST(MemoryStream, WritesReadsAndReportsShortReads)
{
    auto stream = NewStream();
    ULONG count = 0;
    ASSERT_EQ(stream->Write("abcdef", 6, &count), S_OK);
    EXPECT_EQ(count, 6u);
    ULONGLONG position = 99;
    // Four back from the end of a six-byte stream is position 2, so the next read starts at "c".
    ASSERT_EQ(stream->Seek(-4, STREAM_SEEK_END, &position), S_OK);
    EXPECT_EQ(position, 2u);
    char buffer[8] = {};
    EXPECT_EQ(stream->Read(buffer, 3, &count), S_OK);
    EXPECT_EQ(std::string(buffer, count), "cde");
    // Asking for 8 bytes with one left gives S_FALSE and a count of 1; at the end a read still
    // gives S_FALSE, now with a count of 0.
    EXPECT_EQ(stream->Read(buffer, 8, &count), S_FALSE);
    EXPECT_EQ(std::string(buffer, count), "f");
    EXPECT_EQ(stream->Read(buffer, 1, &count), S_FALSE);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(stream.As<ISequentialStream>());
    EXPECT_FALSE(stream.As<IPersist>());
}

TEST(MemoryStream, SeekingPastTheEndAndResizing)
{
    auto stream = NewStream();
    ULONGLONG position = 0;
    ASSERT_EQ(stream->Seek(4, STREAM_SEEK_SET, &position), S_OK); // past the end is allowed
    ASSERT_EQ(stream->Write("x", 1, nullptr), S_OK);
    ASSERT_EQ(stream->Seek(0, STREAM_SEEK_SET, nullptr), S_OK);
    char buffer[5];
    ULONG count = 0;
    ASSERT_EQ(stream->Read(buffer, 5, &count), S_OK);
    // Writing at position 4 makes the stream 5 bytes long, with bytes 0 to 3 never written.
    EXPECT_EQ(std::memcmp(buffer, "\0\0\0\0x", 5), 0); // the gap reads as zeros

    EXPECT_EQ(stream->Seek(-1, STREAM_SEEK_SET, &position), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(stream->Seek(0, 7, &position), STG_E_INVALIDFUNCTION);
    ASSERT_EQ(stream->Seek(0, STREAM_SEEK_CUR, &position), S_OK);
    // 5 is where the earlier 5-byte read left the position.
    EXPECT_EQ(position, 5u); // a failed seek leaves the position

    ASSERT_EQ(stream->SetSize(2), S_OK);
    ASSERT_EQ(stream->Seek(0, STREAM_SEEK_END, &position), S_OK);
    EXPECT_EQ(position, 2u);
    // The offset ~0ull >> 1 is the largest signed 64-bit position, so the seek succeeds but a
    // write there has no room.
    EXPECT_EQ(stream->SetSize(~0ull), STG_E_MEDIUMFULL);
    ASSERT_EQ(stream->Seek(~0ull >> 1, STREAM_SEEK_SET, nullptr), S_OK);
    EXPECT_EQ(stream->Write("y", 1, &count), STG_E_MEDIUMFULL);
    EXPECT_EQ(count, 0u);
}

TEST(MemoryStream, RefusesGlobalHandles)
{
    IStream* stream = nullptr;
    int handle = 0;
    EXPECT_EQ(CreateStreamOnHGlobal(&handle, TRUE, &stream), E_INVALIDARG);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, nullptr), E_INVALIDARG);
}

} // namespace
