#include "GdiplusSession.h"
#include "PictureWriter.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace Gdiplus;

namespace {

using ConcurrencyTest = GdiplusSession;

// A streaming thread prepares its background and message while the UI thread loads a picture
// of its own: decoding and text drawing on several threads at once.
TEST_F(ConcurrencyTest, ThreadsDecodeAndDrawTextAtOnce)
{
    const auto path = Root() / "picture.png";
    std::vector<uint8_t> samples(64 * 32 * 3, 90);
    testpictures::WriteFile(path, testpictures::Png(64, 32, testpictures::PngKind::Rgb, samples));

    auto work = [&path] {
        for (int round = 0; round < 5; ++round) {
            Bitmap picture(path.wstring().c_str());
            EXPECT_EQ(picture.GetLastStatus(), Ok);
            Bitmap strip(400, 48, PixelFormat24bppRGB);
            Graphics graphics(&strip);
            FontFamily family(L"Arial");
            Font font(&family, 30.4f, FontStyleBold, UnitPixel);
            const SolidBrush white(Color(255, 255, 255, 255));
            RectF box;
            EXPECT_EQ(graphics.MeasureString(L"Back in five", -1, &font, PointF(0, 0), &box), Ok);
            EXPECT_EQ(graphics.DrawString(L"Back in five", -1, &font, PointF(0, 0), nullptr, &white), Ok);
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back(work);
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace
