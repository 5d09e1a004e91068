// The setters called from another thread while frames flow: no frame waits for them, none
// sees a value half stored, and freed caller strings are never read.
#include "platform/com/ComApi.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/filter/object/KeyingFilterHarness.h"
#include "tests/platform/gdiplus/PictureWriter.h"
#include "tests/support/IsolatedEnvironment.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>

using namespace filtertest;

namespace {

using SettingsThread = testsupport::IsolatedEnvironment;

// Drives the keying filter's setters from a second thread while the main thread pushes frames
// through the harness, so that settings and streaming overlap. The main loop runs at least 300
// frames and keeps going until the worker has finished 100 rounds of calls. It then signals the
// worker to stop and joins it. Every frame must come back S_OK, and no message box may be
// recorded, because the background picture written beforehand loads.
TEST_F(SettingsThread, SettersFromTheUserInterfaceWhileFramesFlow)
{
    platform::MessageBoxRecorder boxes;
    // A 2x2 solid green RGB picture in the isolated root, so every background load succeeds.
    const std::wstring picture = (Root() / "green.png").wstring();
    testpictures::WriteFile(Root() / "green.png",
        testpictures::Png(2, 2, testpictures::PngKind::Rgb, {0, 200, 0, 0, 200, 0, 0, 200, 0, 0, 200, 0}));

    KeyingFilterHarness harness(64, 48);
    IIPEffect& effect = harness.Effect();
    BSTR first = SysAllocString(picture.c_str());
    effect.SetBackground(first, first, 0, 0, 100, 100, 100);
    SysFreeString(first);
    // done stops the worker; calls counts its finished rounds so the main loop can wait for enough
    // overlap.
    std::atomic<bool> done {false};
    std::atomic<int> calls {0};
    std::thread ui([&] {
        for (int i = 0; !done.load(); ++i) {
            BSTR path = SysAllocString(picture.c_str());
            BSTR text = SysAllocString(std::to_wstring(i).c_str());
            // The arguments vary with i so that successive calls store different values: for i = 7
            // this passes 1, false and 107.
            effect.SetBackground(path, path, i % 2, i % 3 == 0, 100 + i % 50, 100, 100);
            effect.SetMessage(text, i % 3, 1, i % 2);
            // For i = 123 this passes 23, 23, 40, 23, 1, 0, 3, 97 and 1.
            effect.SetKeying(i % 100, i % 100, 40, i % 100, 1, 0, i % 20, 100 - i % 20, i % 2);
            // The caller frees its strings at once; the filter keeps copies.
            SysFreeString(path);
            SysFreeString(text);
            if (i % 50 == 0)
                effect.StartMeasurement();
            int32_t values[4];
            double reserved;
            effect.GetMeasurement(&values[0], &values[1], &values[2], &values[3], &reserved);
            // Cycles the effect through 1002 to 1011 as i runs.
            effect.SetEffect(1002 + i % 10);
            ++calls;
        }
    });
    // Stops only once both limits are met, so a slow worker lengthens the stream.
    for (int i = 0; i < 300 || calls.load() < 100; ++i) {
        auto frame = UniformFrame(64, 48, uint8_t(40 + i % 20), 180, 60);
        ASSERT_EQ(harness.Process(frame), S_OK);
    }
    // The worker captures locals and the harness by reference, so it is stopped and joined before
    // they go out of scope.
    done = true;
    ui.join();
    EXPECT_TRUE(boxes.Boxes().empty());
}

} // namespace
