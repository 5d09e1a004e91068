#pragma once
// The machine's video input devices, listed once at start-up and sorted into the webcams the
// user may choose and the virtual-camera kit's own devices, which the system feeds and so
// must never offer as a source. User-interface thread only.
#include "platform/com/Moniker.h"

#include <memory>
#include <string>
#include <vector>

class CDeviceEnumerator {
public:
    // One device: its friendly name and its moniker, which the graph object binds.
    class CDevice {
    public:
        CDevice() = default;
        // Releases the moniker reference with the entry.
        virtual ~CDevice() = default;
        CDevice(const CDevice&) = delete;
        CDevice& operator=(const CDevice&) = delete;

        // The device's "FriendlyName"; empty when it cannot be read.
        std::wstring m_name;
        ComPtr<IMoniker> m_pMoniker;
    };

    CDeviceEnumerator() = default;
    // Deletes the virtual cameras, then the webcams still held.
    virtual ~CDeviceEnumerator() = default;
    CDeviceEnumerator(const CDeviceEnumerator&) = delete;
    CDeviceEnumerator& operator=(const CDeviceEnumerator&) = delete;

    // Appends every video input device to one of the two lists; reports nothing.
    void Enumerate();

    // Each entry owned by the list alone; others borrow. The main dialog may delete webcam
    // entries at shutdown, leaving empty places. Declared first, so destroyed last.
    std::vector<std::unique_ptr<CDevice>> m_webcams;
    std::vector<std::unique_ptr<CDevice>> m_virtualCameras;
};
