// CDeviceEnumerator over registered fake devices: webcams and kit virtual cameras told apart
// by the kit's property set alone.
#include "app/CDeviceEnumerator.h"

#include "platform/capture/V4l2DeviceFile.h"
#include "platform/dshow/Capture.h"
#include "tests/platform/dshow/devenum/DeviceEnvironment.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::wstring> Names(const std::vector<std::unique_ptr<CDeviceEnumerator::CDevice>>& devices)
{
    // Collects the names in list order and checks along the way that each entry carries a moniker.
    std::vector<std::wstring> names;
    for (const auto& device : devices) {
        EXPECT_TRUE(device->m_pMoniker);
        names.push_back(device->m_name);
    }
    return names;
}

class CDeviceEnumeratorTest : public DeviceEnvironment {
protected:
    void SetUp() override
    {
        DeviceEnvironment::SetUp();
        // Real V4L2 cameras would be listed beside the registered fakes, so the test skips on
        // machines that have any.
        if (!platform::ListV4l2CaptureDevices().empty())
            GTEST_SKIP() << "this machine has webcams of its own";
    }
};

} // namespace

TEST_F(CDeviceEnumeratorTest, KitDevicesAreListedApartAndEveryOtherDeviceIsAWebcamInOrder)
{
    RegisterDevice(L"1", L"Test Camera 1");
    // Only the "kit" answer to the kit's property set places a device among the virtual cameras;
    // the "false", "get" and "refuse" answers leave their devices among the webcams, which keep
    // registration order.
    RegisterDevice(L"2", L"Virtual Camera", {{kKsAnswerProperty, L"kit"}});
    RegisterDevice(L"3", L"Test Camera 2");
    RegisterDevice(L"4", L"Answers S_FALSE", {{kKsAnswerProperty, L"false"}});
    RegisterDevice(L"5", L"Answers get only", {{kKsAnswerProperty, L"get"}});
    RegisterDevice(L"6", L"Cannot be bound", {{kKsAnswerProperty, L"refuse"}});

    CDeviceEnumerator devices;
    devices.Enumerate();
    EXPECT_EQ(Names(devices.m_webcams),
        (std::vector<std::wstring> {L"Test Camera 1", L"Test Camera 2", L"Answers S_FALSE",
            L"Answers get only", L"Cannot be bound"}));
    EXPECT_EQ(Names(devices.m_virtualCameras), std::vector<std::wstring> {L"Virtual Camera"});
}

TEST_F(CDeviceEnumeratorTest, ADeviceWhoseNameCannotBeReadIsListedWithAnEmptyName)
{
    RegisterDevice(L"1", L"Nameless");
    // With the friendly name removed the name cannot be read, yet the entry is kept with an empty
    // name and is still sorted by its property set.
    RemoveFriendlyName(L"1");
    RegisterDevice(L"2", L"Nameless kit", {{kKsAnswerProperty, L"kit"}});
    RemoveFriendlyName(L"2");
    CDeviceEnumerator devices;
    devices.Enumerate();
    EXPECT_EQ(Names(devices.m_webcams), std::vector<std::wstring> {L""});
    EXPECT_EQ(Names(devices.m_virtualCameras), std::vector<std::wstring> {L""});
}

TEST_F(CDeviceEnumeratorTest, NoDeviceOrNoDeviceEnumeratorLeavesBothListsEmpty)
{
    CDeviceEnumerator devices;
    devices.Enumerate();
    EXPECT_TRUE(devices.m_webcams.empty());
    EXPECT_TRUE(devices.m_virtualCameras.empty());

    RegisterDevice(L"1", L"Test Camera");
    // Registering with true takes the device enumerator's server away, so a second Enumerate finds
    // nothing even with a device registered.
    ASSERT_EQ(platform::RegisterServerLibrary(TW_DEVENUM_SERVER, true), S_OK);
    devices.Enumerate();
    EXPECT_TRUE(devices.m_webcams.empty());
    EXPECT_TRUE(devices.m_virtualCameras.empty());
}

TEST_F(CDeviceEnumeratorTest, EntriesKeepTheirDevicesBindableAfterEnumeration)
{
    RegisterDevice(L"1", L"Test Camera", {{kKsAnswerProperty, L"get"}});
    CDeviceEnumerator devices;
    devices.Enumerate();
    ASSERT_EQ(devices.m_webcams.size(), 1u);
    // Unused libraries are freed here, so binding succeeds only if the entry's moniker still keeps
    // its library usable.
    CoFreeUnusedLibraries();
    ComPtr<IBaseFilter> filter;
    EXPECT_EQ(devices.m_webcams[0]->m_pMoniker->BindToObject(
                  nullptr, nullptr, IID_IBaseFilter, filter.ReceiveVoid()),
        S_OK);
    // The main dialog deletes webcam entries at shutdown; the enumerator then deletes the rest.
    devices.m_webcams[0].reset();
}
