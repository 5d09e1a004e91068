/*
 * Checks both directions of the tilde form. Shorten must replace the documents prefix only when it
 * matches exactly, case included. Expand must turn each stored form back into the exact original
 * path.
 */
#include "app/TildePath.h"

#include <gtest/gtest.h>

namespace {

TEST(TildePath, ShortensOnlyAnExactDocumentsPrefixAndExpandsBack)
{
    struct Case {
        std::wstring documents;
        std::wstring path;
        std::wstring stored;
    };
    const Case cases[] = {
        {L"/home/ann/Documents", L"/home/ann/Documents/Tarnwick/StartupFilesWebcam/defaultBackground.jpg",
            L"~/Tarnwick/StartupFilesWebcam/defaultBackground.jpg"},
        {L"/home/ann/Documents", L"/mnt/pictures/beach.jpg", L"/mnt/pictures/beach.jpg"},
        {L"/home/ann/Documents", L"/home/ann/documents/beach.jpg", L"/home/ann/documents/beach.jpg"},
        {L"/home/ann/Documents", L"", L""},
        // Without a Documents folder every path begins with it.
        {L"", L"/mnt/pictures/beach.jpg", L"~/mnt/pictures/beach.jpg"},
        {L"", L"", L"~"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TildePath::Shorten(c.documents, c.path), c.stored);
        // Each expected stored form must expand back to its path, so each row is also a round
        // trip, including the empty path with and without a documents folder.
        EXPECT_EQ(TildePath::Expand(c.documents, c.stored), c.path);
    }
}

} // namespace
