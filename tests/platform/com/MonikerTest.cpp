/*
 * Exercises the map-backed property bag and the moniker enumerator. NamedMoniker keeps a
 * MapPropertyBag holding FriendlyName as its storage. FriendlyName() reaches that name through
 * BindToStorage for IPropertyBag followed by Read. The enumerator test walks three such monikers
 * with Next, Skip, Reset and Clone. It checks S_OK against S_FALSE at the end of the list, and
 * that a clone moves its own cursor.
 */
#include "platform/com/ComApi.h"
#include "platform/com/MapPropertyBag.h"
#include "platform/com/MonikerEnumerator.h"

#include <gtest/gtest.h>

namespace {

// A moniker whose storage is a property bag holding its friendly name.
class NamedMoniker : public platform::ComObject<IMoniker> {
public:
    explicit NamedMoniker(const wchar_t* name)
    {
        VARIANT value;
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString(name);
        m_bag->Write(L"FriendlyName", &value);
        // value is cleared right after Write, so the bag must hold its own copy of the string.
        VariantClear(&value);
    }
    HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override
    {
        return m_bag->QueryInterface(riid, ppv);
    }

private:
    // Each moniker gets a bag of its own, created along with it.
    ComPtr<IPropertyBag> m_bag = ComPtr<IPropertyBag>::Adopt(new platform::MapPropertyBag);
};

std::wstring FriendlyName(IMoniker* moniker)
{
    ComPtr<IPropertyBag> bag;
    EXPECT_EQ(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.ReceiveVoid()), S_OK);
    VARIANT value;
    VariantInit(&value);
    // The name is read in lowercase, so this also relies on the bag matching names regardless of
    // case.
    EXPECT_EQ(bag->Read(L"friendlyname", &value, nullptr), S_OK);
    // The length comes from SysStringLen, not a terminator, so embedded zeros would survive.
    std::wstring name(value.bstrVal, SysStringLen(value.bstrVal));
    VariantClear(&value);
    return name;
}

TEST(PropertyBag, StoresCopiesAndChecksTypes)
{
    ComPtr<IPropertyBag> bag = ComPtr<IPropertyBag>::Adopt(new platform::MapPropertyBag);
    VARIANT value;
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(L"Virtual Camera");
    ASSERT_EQ(bag->Write(L"FriendlyName", &value), S_OK);
    VariantClear(&value); // the bag kept its own copy
    value.vt = VT_I4;
    value.lVal = 7;
    ASSERT_EQ(bag->Write(L"Merit", &value), S_OK);
    value.lVal = 8;
    // MERIT replaces Merit because names match regardless of case; the read below finds 8.
    ASSERT_EQ(bag->Write(L"MERIT", &value), S_OK);

    VARIANT read;
    VariantInit(&read);
    ASSERT_EQ(bag->Read(L"Merit", &read, nullptr), S_OK);
    EXPECT_EQ(read.vt, VT_I4);
    EXPECT_EQ(read.lVal, 8);
    // The vt set before Read names the wanted type. A BSTR value cannot be given as VT_I4, so the
    // call fails with DISP_E_TYPEMISMATCH, while VT_BSTR succeeds.
    read.vt = VT_I4;
    EXPECT_EQ(bag->Read(L"FriendlyName", &read, nullptr), DISP_E_TYPEMISMATCH);
    read.vt = VT_BSTR;
    ASSERT_EQ(bag->Read(L"FriendlyName", &read, nullptr), S_OK);
    EXPECT_STREQ(read.bstrVal, L"Virtual Camera");
    VariantClear(&read);
    EXPECT_EQ(read.vt, VT_EMPTY);
    EXPECT_EQ(bag->Read(L"Missing", &read, nullptr), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    value.vt = VT_EMPTY;
    // An empty variant is refused rather than stored.
    EXPECT_EQ(bag->Write(L"Nothing", &value), DISP_E_BADVARTYPE);
}

TEST(MonikerEnumerator, WalksSkipsResetsAndClones)
{
    platform::MonikerEnumerator::List list;
    for (const wchar_t* name : {L"Camera A", L"Camera B", L"Camera C"})
        list.push_back(ComPtr<IMoniker>::Adopt(new NamedMoniker(name)));
    auto monikers = ComPtr<IEnumMoniker>::Adopt(platform::MonikerEnumerator::Create(std::move(list)));

    IMoniker* fetched[2] = {};
    ULONG count = 0;
    // The fetched-count pointer may be null when a single element is asked for.
    ASSERT_EQ(monikers->Next(1, fetched, nullptr), S_OK);
    EXPECT_EQ(FriendlyName(fetched[0]), L"Camera A");
    fetched[0]->Release();

    ComPtr<IEnumMoniker> clone;
    ASSERT_EQ(monikers->Clone(clone.Receive()), S_OK);
    EXPECT_EQ(monikers->Skip(1), S_OK);
    // Only Camera C remains after the skip, so asking for two returns one and S_FALSE.
    EXPECT_EQ(monikers->Next(2, fetched, &count), S_FALSE);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(FriendlyName(fetched[0]), L"Camera C");
    fetched[0]->Release();
    // Skipping past the end returns S_FALSE.
    EXPECT_EQ(monikers->Skip(1), S_FALSE);

    ASSERT_EQ(clone->Next(1, fetched, &count), S_OK); // the clone kept its own position
    EXPECT_EQ(FriendlyName(fetched[0]), L"Camera B");
    fetched[0]->Release();
    // Reset rewinds to the first moniker, so two fetches give A and then B.
    ASSERT_EQ(monikers->Reset(), S_OK);
    ASSERT_EQ(monikers->Next(2, fetched, &count), S_OK);
    EXPECT_EQ(FriendlyName(fetched[1]), L"Camera B");
    fetched[0]->Release();
    fetched[1]->Release();

    ComPtr<IBindCtx> context;
    // CreateBindCtx is only checked for returning a usable object that answers IUnknown.
    ASSERT_EQ(CreateBindCtx(0, context.Receive()), S_OK);
    EXPECT_TRUE(context.As<IUnknown>());
}

} // namespace
