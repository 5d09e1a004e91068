#pragma once
// A test with the library started for its duration and a temporary folder of its own.
#include "platform/gdiplus/Gdiplus.h"
#include "tests/support/IsolatedEnvironment.h"

class GdiplusSession : public testsupport::IsolatedEnvironment {
protected:
    void SetUp() override
    {
        IsolatedEnvironment::SetUp();
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&m_token, &input, nullptr), Gdiplus::Ok);
    }
    void TearDown() override
    {
        Gdiplus::GdiplusShutdown(m_token);
        IsolatedEnvironment::TearDown();
    }

private:
    ULONG_PTR m_token = 0;
};
