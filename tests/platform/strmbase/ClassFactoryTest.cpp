// The class factory's aggregation rules and the object count, on a class table of this test.
#include "platform/strmbase/CBaseFilter.h"
#include "platform/strmbase/CClassFactory.h"
#include "platform/strmbase/DllEntry.h"

#include <atomic>
#include <gtest/gtest.h>
#include <iterator>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

// Class IDs known only to this test's table; they differ in the last byte alone.
constexpr CLSID CLSID_Plain {0x6a1b2c3d, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x01}};
constexpr CLSID CLSID_Refusing {0x6a1b2c3d, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x02}};
// The creation function reports this code, and the factory must return it unchanged.
constexpr HRESULT kCreationFailure = MakeHresult(0x80049999);

// A filter with no pins, enough for the factory to create, aggregate and count.
class PlainFilter : public CBaseFilter {
public:
    explicit PlainFilter(IUnknown* outer)
        : CBaseFilter(L"Plain", outer, &m_lock, CLSID_Plain)
    {
    }
    int GetPinCount() override { return 0; }
    CBasePin* GetPin(int) override { return nullptr; }

private:
    CCritSec m_lock;
};

// Leaves hr untouched; nothrow new gives null instead of throwing when allocation fails.
CUnknown* CreatePlain(IUnknown* outer, HRESULT*)
{
    return new (std::nothrow) PlainFilter(outer);
}

// Builds its object and then reports a failure: the factory must delete it.
CUnknown* CreateRefusing(IUnknown* outer, HRESULT* hr)
{
    *hr = kCreationFailure;
    return new (std::nothrow) PlainFilter(outer);
}

// Creation functions that throw: the factory answers with a failure instead.
constexpr CLSID CLSID_OutOfMemory {
    0x6a1b2c3d, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x03}};
constexpr CLSID CLSID_Throwing {0x6a1b2c3d, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x04}};

// A bad_alloc must come out as E_OUTOFMEMORY, and any other exception as E_FAIL.
CUnknown* CreateOutOfMemory(IUnknown*, HRESULT*)
{
    throw std::bad_alloc();
}

CUnknown* CreateThrowing(IUnknown*, HRESULT*)
{
    throw std::runtime_error("creation failed");
}

// Set only around one DllEntryPoint call; while it is true, the initialisation of the "Out of
// memory" entry throws.
bool g_initThrows = false;

void InitThatMayThrow(BOOL, const CLSID*)
{
    if (g_initThrows)
        throw std::runtime_error("initialisation failed");
}

int g_initCalls = 0;
// Only the Plain entry uses this, so one attach adds 1 and the matching detach takes it back to 0.
void CountInit(BOOL loading, const CLSID*)
{
    g_initCalls += loading ? 1 : -1;
}

// An outer object that only counts the references its inner object hands out through it.
struct CountingOuter : IUnknown {
    // It answers no interface, so a query that the aggregated filter delegates here fails, which
    // the test uses to show the delegation.
    HRESULT QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    // It starts at 1 for the reference its creator holds on the stack object.
    std::atomic<ULONG> references {1};
};

// Uses EXPECT_EQ because gtest's ASSERT macros work only in functions returning void.
ComPtr<IClassFactory> FactoryFor(const CLSID& clsid)
{
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(AMovieDllGetClassObject(clsid, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
    return factory;
}

TEST(ClassFactory, HandsOutFactoriesOnlyForItsClassesAndInterfaces)
{
    // A non-null dummy value, so the test sees the failed call clear it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(AMovieDllGetClassObject(CLSID_NULL, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<void*>(1);
    // A known class asked for an interface other than IClassFactory or IUnknown is refused.
    EXPECT_EQ(AMovieDllGetClassObject(CLSID_Plain, IID_IBaseFilter, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    ComPtr<IUnknown> unknown;
    // IUnknown is accepted, and the factory it gives still answers IClassFactory.
    EXPECT_EQ(AMovieDllGetClassObject(CLSID_Plain, IID_IUnknown, unknown.ReceiveVoid()), S_OK);
    EXPECT_TRUE(unknown.As<IClassFactory>());
}

TEST(ClassFactory, AggregatesOnlyWhenAskedForIUnknownAndThenDelegatesToTheOuterObject)
{
    auto factory = FactoryFor(CLSID_Plain);
    CountingOuter outer;
    ComPtr<IUnknown> inner;
    // With an outer object, any interface but IUnknown is refused and nothing is handed out.
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IBaseFilter, inner.ReceiveVoid()), E_NOINTERFACE);
    EXPECT_FALSE(inner);

    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, inner.ReceiveVoid()), S_OK);
    IBaseFilter* filter = nullptr;
    // The query goes through the inner object's own IUnknown, yet its AddRef lands on the outer
    // object: 1 held by the test plus 1 makes 2.
    ASSERT_EQ(inner->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter)), S_OK);
    // The interface's references belong to the outer object.
    EXPECT_EQ(outer.references, 2u);
    // The release goes to the outer object too, taking it from 2 back to 1; the filter itself
    // lives on because inner still holds it.
    filter->Release();
    EXPECT_EQ(outer.references, 1u);
    // And its QueryInterface is the outer object's.
    ComPtr<IUnknown> viaFilter;
    EXPECT_EQ(filter->QueryInterface(IID_IUnknown, viaFilter.ReceiveVoid()), E_NOINTERFACE);
}

TEST(ClassFactory, CreatesAnObjectOrGivesTheCreationFailureWithoutLeavingOneBehind)
{
    // The count is measured from before, so objects made elsewhere in the process do not matter.
    const LONG before = CUnknown::ObjectsActive();
    ComPtr<IBaseFilter> filter;
    ASSERT_EQ(FactoryFor(CLSID_Plain)->CreateInstance(nullptr, IID_IBaseFilter, filter.ReceiveVoid()), S_OK);
    EXPECT_EQ(CUnknown::ObjectsActive(), before + 1);
    // While an object is alive, the server refuses to unload.
    EXPECT_EQ(AMovieDllCanUnloadNow(), S_FALSE);

    ComPtr<IUnknown> pin;
    // The object is built and then refused the interface; the unchanged count further down shows
    // it was released.
    EXPECT_EQ(FactoryFor(CLSID_Plain)->CreateInstance(nullptr, IID_IPin, pin.ReceiveVoid()), E_NOINTERFACE);
    // The factory returns the creation code, hands out nothing and deletes the object it got, so
    // the active count stays at before + 1.
    EXPECT_EQ(FactoryFor(CLSID_Refusing)->CreateInstance(nullptr, IID_IBaseFilter, pin.ReceiveVoid()),
        kCreationFailure);
    EXPECT_FALSE(pin);
    EXPECT_EQ(CUnknown::ObjectsActive(), before + 1);

    filter.Reset();
    EXPECT_EQ(CUnknown::ObjectsActive(), before);
    EXPECT_EQ(AMovieDllCanUnloadNow(), S_OK);
}

TEST(ClassFactory, ServerLocksKeepTheServerLoaded)
{
    auto factory = FactoryFor(CLSID_Plain);
    // The lock outlives the factory that took it, and a different factory object can release it.
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    factory.Reset();
    EXPECT_EQ(AMovieDllCanUnloadNow(), S_FALSE);
    FactoryFor(CLSID_Plain)->LockServer(FALSE);
    EXPECT_EQ(AMovieDllCanUnloadNow(), S_OK);
}

TEST(ClassFactory, TheEntryPointKeepsTheModuleAndCallsEachInitialisation)
{
    // The address of a local is any distinct value to use as the module handle; the entry point
    // keeps it in g_hInst.
    int module = 0;
    EXPECT_EQ(DllEntryPoint(&module, DLL_PROCESS_ATTACH, nullptr), TRUE);
    EXPECT_EQ(g_hInst, &module);
    EXPECT_EQ(g_initCalls, 1);
    EXPECT_EQ(DllEntryPoint(&module, DLL_PROCESS_DETACH, nullptr), TRUE);
    EXPECT_EQ(g_initCalls, 0);
}

// No exception leaves the server: a creation that throws is a failed creation, an
// initialisation that throws refuses the load.
TEST(ClassFactory, ExceptionsBecomeFailures)
{
    const LONG before = CUnknown::ObjectsActive();
    const std::pair<const CLSID*, HRESULT> cases[]
        = {{&CLSID_OutOfMemory, E_OUTOFMEMORY}, {&CLSID_Throwing, E_FAIL}};
    for (const auto& [clsid, expected] : cases) {
        // The pointer points at itself, so it is non-null and the clearing to null can be seen.
        void* object = &object;
        EXPECT_EQ(FactoryFor(*clsid)->CreateInstance(nullptr, IID_IUnknown, &object), expected);
        EXPECT_EQ(object, nullptr);
    }
    EXPECT_EQ(CUnknown::ObjectsActive(), before);

    int module = 0;
    g_initThrows = true;
    // A throwing initialisation makes the attach return FALSE, and the detach that follows still
    // returns TRUE.
    EXPECT_EQ(DllEntryPoint(&module, DLL_PROCESS_ATTACH, nullptr), FALSE);
    g_initThrows = false;
    EXPECT_EQ(DllEntryPoint(&module, DLL_PROCESS_DETACH, nullptr), TRUE);
}

} // namespace

// The class table that the strmbase entry points search. It lives outside the anonymous namespace
// so the library can find it by name. Plain carries CountInit and "Out of memory" carries
// InitThatMayThrow.
CFactoryTemplate g_Templates[] = {
    {L"Plain", &CLSID_Plain, CreatePlain, CountInit, nullptr},
    {L"Refusing", &CLSID_Refusing, CreateRefusing, nullptr, nullptr},
    {L"Out of memory", &CLSID_OutOfMemory, CreateOutOfMemory, InitThatMayThrow, nullptr},
    {L"Throwing", &CLSID_Throwing, CreateThrowing, nullptr, nullptr},
};
// Taken from the array itself, so adding an entry keeps the count right.
int g_cTemplates = std::size(g_Templates);
