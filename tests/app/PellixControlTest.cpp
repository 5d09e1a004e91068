// The kit as the application meets it through PellixControl.h alone: its renderer, created by
// class through COM, answers the control interface, and each operation of the header reaches
// the kit's own.
#include "kit/PellixControl.h"

#include "platform/com/ComApi.h"
#include "platform/dshow/Filters.h"
#include "platform/kernel/Kernel.h"
#include "tests/support/ServerEnvironment.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// ServerEnvironment gets TW_GRAPH_SERVER, TW_DEVENUM_SERVER and TW_KIT_SERVER, so that the
// renderer can be created by its class id below.
class PellixControlTest : public testsupport::ServerEnvironment {
protected:
    PellixControlTest()
        : ServerEnvironment({TW_GRAPH_SERVER, TW_DEVENUM_SERVER, TW_KIT_SERVER})
    {
    }
};

TEST_F(PellixControlTest, TheRenderersClassAnswersTheControlInterfaceWhoseOperationsReachTheKit)
{
    // The three GUIDs must differ pairwise. If two were equal, a class id could answer as an
    // interface or property set id.
    EXPECT_NE(CLSID_PellixRenderer, IID_IPellixControl);
    EXPECT_NE(CLSID_PellixRenderer, PROPSETID_PellixCamera);
    EXPECT_NE(IID_IPellixControl, PROPSETID_PellixCamera);

    ComPtr<IBaseFilter> renderer;
    ASSERT_EQ(CoCreateInstance(CLSID_PellixRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                  renderer.ReceiveVoid()),
        S_OK);
    // As queries the renderer for IPellixControl and yields null when that interface is not there,
    // which the ASSERT stops on.
    const ComPtr<IPellixControl> control = renderer.As<IPellixControl>();
    ASSERT_TRUE(control);
    // Under COM identity, two interfaces belong to one object only when both give the same
    // IUnknown pointer.
    EXPECT_EQ(control.As<IUnknown>().Get(), renderer.As<IUnknown>().Get()) << "one object";

    // In the header's order, each operation with an argument it takes and one it refuses.
    IPellixControl& kit = *control.Get();
    // count starts at -1, so a GetApplicationCount that did not write it would fail the check for
    // 0.
    int count = -1;
    const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    struct Case {
        const char* call;
        std::function<HRESULT()> run;
        HRESULT result;
    };
    // SetNotifyEvent(0) is accepted, while a value that is no open handle gives E_HANDLE. An empty
    // path is refused by SaveSnapshot but accepted by SetIdleImage. Null out-pointers and null
    // strings give E_POINTER.
    const Case cases[] = {
        {"SelectDevice(Virtual Camera)", [&] { return kit.SelectDevice(L"Virtual Camera"); }, S_OK},
        {"SelectDevice(another)", [&] { return kit.SelectDevice(L"Webcam"); }, E_INVALIDARG},
        {"SetOutputFormat(320, 240, 25, 0, 1)", [&] { return kit.SetOutputFormat(320, 240, 25, 0, 1); },
            S_OK},
        {"SetOutputFormat(top-down)", [&] { return kit.SetOutputFormat(320, 240, 25, 0, 0); }, E_INVALIDARG},
        {"SetMode(2)", [&] { return kit.SetMode(2); }, S_OK},
        {"SetMode(3)", [&] { return kit.SetMode(3); }, E_INVALIDARG},
        {"SetMirror(1)", [&] { return kit.SetMirror(1); }, S_OK},
        {"SetMirror(2)", [&] { return kit.SetMirror(2); }, E_INVALIDARG},
        {"SetOptionB(1)", [&] { return kit.SetOptionB(1); }, S_OK},
        {"SetOptionB(2)", [&] { return kit.SetOptionB(2); }, E_INVALIDARG},
        {"SetOptionC(0)", [&] { return kit.SetOptionC(0); }, S_OK},
        {"SetOptionC(-1)", [&] { return kit.SetOptionC(-1); }, E_INVALIDARG},
        {"SetNotifyEvent(an event)", [&] { return kit.SetNotifyEvent(reinterpret_cast<intptr_t>(event)); },
            S_OK},
        {"SetNotifyEvent(0)", [&] { return kit.SetNotifyEvent(0); }, S_OK},
        {"SetNotifyEvent(no event)", [&] { return kit.SetNotifyEvent(0x7FFFFFF0); }, E_HANDLE},
        {"GetApplicationCount", [&] { return kit.GetApplicationCount(&count); }, S_OK},
        {"GetApplicationCount(NULL)", [&] { return kit.GetApplicationCount(nullptr); }, E_POINTER},
        {"SaveSnapshot(\"\")", [&] { return kit.SaveSnapshot(L""); }, E_INVALIDARG},
        {"SetIdleImage(\"\")", [&] { return kit.SetIdleImage(L""); }, S_OK},
        {"SetIdleImage(NULL)", [&] { return kit.SetIdleImage(nullptr); }, E_POINTER},
    };
    // The cases run in array order on one kit object, so each refused call follows an accepted one
    // and must not be hidden by it.
    for (const Case& c : cases)
        EXPECT_EQ(c.run(), c.result) << c.call;
    // Only the GetApplicationCount case writes count, so it is checked after the loop.
    EXPECT_EQ(count, 0) << "no other program reads the kit's device";
    // The kit's event was already reset by SetNotifyEvent(0) before the handle is closed here.
    CloseHandle(event);
}

} // namespace
