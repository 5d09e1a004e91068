#include "kit/PellixControl.h"

#include <gtest/gtest.h>

namespace {

// Answers for IPellixControl only, and records the last mirror value it was given.
struct FakeControl final : IPellixControl {
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = riid == IID_IPellixControl || riid == IID_IUnknown ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT SelectDevice(LPCWSTR) override { return S_OK; }
    HRESULT SetOutputFormat(int, int, int, int, int) override { return S_OK; }
    HRESULT SetMode(int) override { return S_OK; }
    HRESULT SetMirror(int value) override
    {
        mirror = value;
        return S_OK;
    }
    HRESULT SetOptionB(int) override { return S_OK; }
    HRESULT SetOptionC(int) override { return S_OK; }
    HRESULT SetNotifyEvent(LONGLONG) override { return S_OK; }
    HRESULT GetApplicationCount(int*) override { return S_OK; }
    HRESULT SaveSnapshot(LPCWSTR) override { return S_OK; }
    HRESULT SetIdleImage(LPCWSTR) override { return S_OK; }
    int mirror = -1;
};

TEST(PellixControl, IsFoundByItsIdentifierAndTheIdentifiersDiffer)
{
    FakeControl control;
    const auto found = ComPtr<IUnknown>::AddRef(&control).As<IPellixControl>();
    ASSERT_TRUE(found);
    found->SetMirror(1);
    EXPECT_EQ(control.mirror, 1);

    EXPECT_NE(CLSID_PellixRenderer, IID_IPellixControl);
    EXPECT_NE(CLSID_PellixRenderer, PROPSETID_PellixCamera);
    EXPECT_NE(IID_IPellixControl, PROPSETID_PellixCamera);
}

} // namespace
