// CPersistStream on a filter, the way a filter that keeps settings combines the two.
#include "platform/strmbase/CBaseFilter.h"
#include "platform/strmbase/CPersistStream.h"

#include <gtest/gtest.h>

namespace {

constexpr CLSID CLSID_Persisting {
    0x7b2c3d4e, 0x2222, 0x4333, {0x84, 0x44, 0x55, 0x55, 0x66, 0x66, 0x77, 0x01}};

// The filter owns the lock that CBaseFilter uses. CPersistStream gets no outer unknown, and
// reaching it depends on the NonDelegatingQueryInterface below.
class PersistingFilter : public CBaseFilter, public CPersistStream {
public:
    PersistingFilter()
        : CBaseFilter(L"Persisting", nullptr, &m_lock, CLSID_Persisting)
        , CPersistStream(nullptr, nullptr)
    {
    }
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv && riid == IID_IPersistStream)
            return GetInterface(static_cast<IPersistStream*>(this), ppv);
        return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
    }
    HRESULT GetClassID(CLSID* clsid) override { return CBaseFilter::GetClassID(clsid); }
    int GetPinCount() override { return 0; }
    CBasePin* GetPin(int) override { return nullptr; }

    // Writes exactly the 4 bytes of value, which matches SizeMax and the GetSizeMax result of 4.
    HRESULT WriteToStream(IStream* stream) override { return stream->Write(&value, sizeof(value), nullptr); }
    HRESULT ReadFromStream(IStream* stream) override { return stream->Read(&value, sizeof(value), nullptr); }
    int SizeMax() override { return sizeof(value); }

    int32_t value = 0;

private:
    CCritSec m_lock;
};

TEST(PersistStream, SavesAndLoadsThroughTheFilterAndTracksTheDirtyFlag)
{
    auto filter = ComPtr<PersistingFilter>::AddRef(new PersistingFilter);
    auto persist = filter.As<IPersistStream>();
    ASSERT_TRUE(persist);
    CLSID clsid {};
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Persisting);
    ULONGLONG size = 0;
    EXPECT_EQ(persist->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size, 4u);

    ComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive()), S_OK);
    filter->value = 1234;
    filter->SetDirty(TRUE);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    ASSERT_EQ(persist->Save(stream.Get(), FALSE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    // Save with FALSE leaves the dirty flag set. Only TRUE clears it.
    ASSERT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);

    filter->value = 0;
    filter->SetDirty(TRUE);
    // The two saves wrote 1234 twice, 8 bytes in all. After seeking to the start, Load reads back
    // the first 4.
    ASSERT_EQ(stream->Seek(0, STREAM_SEEK_SET, nullptr), S_OK);
    ASSERT_EQ(persist->Load(stream.Get()), S_OK);
    EXPECT_EQ(filter->value, 1234);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    EXPECT_EQ(persist->Load(nullptr), E_POINTER);
}

} // namespace
