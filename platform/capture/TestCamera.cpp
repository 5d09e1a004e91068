/*
 * Implements a capture device driven entirely by a description file. LoadDevice reads the file
 * named in the property bag and takes from it the pin's formats, the property ranges with their
 * defaults, the property sets it answers and the failures it imitates. Property values live in
 * m_values and m_flags under m_valuesMutex, because the producer thread reads them while the
 * control thread changes them; each change is also appended to a log next to the description.
 * StartProducing runs Produce on its own thread, which renders the still scene at the levels the
 * properties give, encodes it and delivers it once per frame interval until StopProducing wakes
 * and joins it.
 */
#include "platform/capture/TestCamera.h"

#include "platform/capture/CaptureClasses.h"
#include "platform/capture/CaptureMediaTypes.h"
#include "platform/capture/TestCameraEncoder.h"
#include "platform/capture/TestCameraPicture.h"
#include "platform/com/Text.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <new>
#include <optional>
#include <pthread.h>

namespace platform {

namespace {

constexpr HRESULT kInUse = HRESULT_FROM_WIN32(170); // ERROR_BUSY, as a held webcam fails
// The rate of a format that names none.
constexpr REFERENCE_TIME kDefaultInterval = 333333;

// Steady clock in 100 ns units, the same clock Produce schedules with, used as each frame's
// capture time.
REFERENCE_TIME Now()
{
    using Units = std::chrono::duration<REFERENCE_TIME, std::ratio<1, 10'000'000>>;
    return std::chrono::duration_cast<Units>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

// The nothrow new turns an allocation failure into E_OUTOFMEMORY rather than an exception; a
// failure the constructor reports through hr is left for the caller to check.
CUnknown* TestCamera::CreateInstance(IUnknown* outer, HRESULT* hr)
{
    auto* camera = new (std::nothrow) TestCamera(outer, hr);
    if (!camera && hr)
        *hr = E_OUTOFMEMORY;
    return camera;
}

TestCamera::TestCamera(IUnknown* outer, HRESULT* hr)
    : CaptureSourceFilter(L"Test camera", outer, CLSID_TestCamera, hr)
{
}

// The producer thread reads the description and the property values, so it is stopped here, before
// those members are destroyed.
TestCamera::~TestCamera()
{
    StopProducing();
}

// Appends to the whole file name: cam.desc gives cam.desc.log.
std::filesystem::path TestCamera::LogPath(const std::filesystem::path& descriptionFile)
{
    std::filesystem::path log = descriptionFile;
    log += ".log";
    return log;
}

HRESULT TestCamera::LoadDevice(IPropertyBag* bag)
{
    std::wstring path;
    const HRESULT hr = ReadText(bag, kDescriptionFileProperty, path);
    if (FAILED(hr))
        return hr;
    std::string error;
    auto description = TestCameraDescription::Read(std::filesystem::path(ToUtf8(path)), error);
    // The parser's message is dropped; the caller sees only ERROR_INVALID_DATA, and no state has
    // been changed.
    if (!description)
        return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    m_descriptionFile = ToUtf8(path);
    m_description = std::move(*description);
    {
        std::lock_guard lock(m_valuesMutex);
        // Each described property starts at its default, in automatic mode when its range allows
        // that and in manual mode otherwise; properties the description lacks keep their earlier
        // values.
        for (size_t i = 0; i < kCameraPropertyCount; ++i) {
            if (const auto& range = m_description.properties[i]) {
                m_values[i] = range->defaultValue;
                m_flags[i] = range->flags & kPropertyFlagAuto ? kPropertyFlagAuto : kPropertyFlagManual;
            }
        }
    }
    Pin().SetFormats(m_description.formats);
    return S_OK;
}

HRESULT TestCamera::GetPropertyRange(CameraProperty property, PropertyRange& range)
{
    // The enumeration value indexes the description's property array; an empty entry means the
    // camera lacks the property, and the base passes E_PROP_ID_UNSUPPORTED on.
    const auto& described = m_description.properties[static_cast<size_t>(property)];
    if (!described)
        return E_PROP_ID_UNSUPPORTED;
    range = *described;
    return S_OK;
}

HRESULT TestCamera::GetProperty(CameraProperty property, LONG& value, LONG& flags)
{
    if (!m_description.properties[static_cast<size_t>(property)])
        return E_PROP_ID_UNSUPPORTED;
    std::lock_guard lock(m_valuesMutex);
    value = m_values[static_cast<size_t>(property)];
    flags = m_flags[static_cast<size_t>(property)];
    return S_OK;
}

HRESULT TestCamera::SetProperty(CameraProperty property, LONG value, LONG flags)
{
    const size_t index = static_cast<size_t>(property);
    {
        std::lock_guard lock(m_valuesMutex);
        // An automatic mode leaves the manual value as it was, as a webcam does.
        if (flags == kPropertyFlagManual)
            m_values[index] = value;
        // SetOf has already checked the mode against the range and a manual value against its
        // bounds.
        m_flags[index] = flags;
    }
    // The log is opened in append mode on each change and gets one line per call: property name,
    // value and mode. A write failure returns ERROR_WRITE_FAULT even though the value is already
    // stored.
    std::ofstream log(LogPath(m_descriptionFile), std::ios::app);
    log << CameraPropertyName(property) << ' ' << value << ' '
        << (flags == kPropertyFlagAuto ? "auto" : "manual") << '\n';
    return log ? S_OK : HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
}

HRESULT TestCamera::QuerySupportedSet(REFGUID set, DWORD id, DWORD* support)
{
    for (const TestCameraPropertySet& answered : m_description.propertySets) {
        if (answered.set == set) {
            // Only property 0 of a described set is answered. The set's configured result is
            // returned as it stands and may itself be a failure, which the IKsPropertySet Set and
            // Get pass on.
            if (id != 0)
                return E_PROP_ID_UNSUPPORTED;
            *support = answered.support;
            return answered.result;
        }
    }
    return E_PROP_SET_UNSUPPORTED;
}

PropertyLevels TestCamera::Levels() const
{
    // A webcam's defaults give it a well-exposed picture: each value is placed on its way from
    // the minimum (0) through the default (0.5) to the maximum (1).
    auto level = [](const PropertyRange& range, LONG value) {
        const double minimum = range.minimum, maximum = range.maximum, byDefault = range.defaultValue;
        // With minimum 0, default 128 and maximum 255, value 64 gives 0.5 × 64 / 128 = 0.25, and
        // value 192 gives 0.5 + 0.5 × 64 / 127 ≈ 0.75; an empty side of the range gives 0.5.
        if (value <= byDefault)
            return byDefault > minimum ? 0.5 * (value - minimum) / (byDefault - minimum) : 0.5;
        return maximum > byDefault ? 0.5 + 0.5 * (value - byDefault) / (maximum - byDefault) : 0.5;
    };
    PropertyLevels levels;
    std::lock_guard lock(m_valuesMutex);
    for (size_t i = 0; i < kCameraPropertyCount; ++i) {
        const auto& range = m_description.properties[i];
        levels[i] = 0.5;
        // Absent properties, single-point ranges and automatic modes stay at 0.5; the clamp
        // handles a stored value outside the range.
        if (range && range->maximum > range->minimum && m_flags[i] == kPropertyFlagManual)
            levels[i] = std::clamp(level(*range, m_values[i]), 0.0, 1.0);
    }
    // Automatic exposure sets the gain as well, as a webcam's does.
    const size_t exposure = static_cast<size_t>(CameraProperty::Exposure);
    if (m_description.properties[exposure] && m_flags[exposure] == kPropertyFlagAuto)
        levels[static_cast<size_t>(CameraProperty::Gain)] = 0.5;
    return levels;
}

HRESULT TestCamera::Run(REFERENCE_TIME start)
{
    const HRESULT hr = CaptureSourceFilter::Run(start);
    // A successful start becomes S_FALSE when the description asks the camera to seem still
    // starting; failures and other results pass unchanged.
    return hr == S_OK && m_description.stillStarting ? S_FALSE : hr;
}

HRESULT TestCamera::StartProducing(const CaptureFormat& format)
{
    // A camera described as in use refuses before any thread starts.
    if (m_description.inUse)
        return kInUse;
    // Any earlier producer is joined first, so at most one thread renders, and the stop flag is
    // reset only after that join.
    StopProducing();
    m_stopping = false;
    m_thread = std::thread(&TestCamera::Produce, this, format);
    // Named, so profiles and benchmarks can tell the camera's thread apart.
    pthread_setname_np(m_thread.native_handle(), kTestCameraThreadName);
    return S_OK;
}

void TestCamera::StopProducing()
{
    if (!m_thread.joinable())
        return;
    {
        // The flag is set under the mutex the producer waits with, so the notification cannot fall
        // between the producer's check of the predicate and its wait.
        std::lock_guard lock(m_threadMutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void TestCamera::Produce(CaptureFormat format)
{
    const TestCameraPicture picture(m_description.scene, format.width, format.height);
    TestCameraEncoder encoder(format);
    // Three bytes per pixel for the rendered picture.
    std::vector<uint8_t> picturePixels(
        static_cast<size_t>(format.width) * static_cast<size_t>(format.height) * 3);
    // The scene stands still, so each frame is the one made for the current property values:
    // it is rendered and encoded again only when a value changes, and otherwise copied. Room
    // for what a sample holds: a larger frame could not be delivered anyway.
    std::vector<uint8_t> encoded(CaptureFrameBytes(format));
    size_t encodedSize = 0;
    // Empty at first, so the first frame is always rendered.
    std::optional<PropertyLevels> encodedLevels;
    // The frame time is in 100 ns units, so dividing by 10 gives microseconds: the default of
    // 333333 becomes 33333 µs.
    const auto interval = std::chrono::microseconds(
        (format.averageTimePerFrame > 0 ? format.averageTimePerFrame : kDefaultInterval) / 10);
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        {
            std::unique_lock lock(m_threadMutex);
            // wait_until returns true only once StopProducing has set the flag; if the deadline
            // passes with the flag still false, it returns false and a frame is made.
            if (m_wake.wait_until(lock, next, [&] { return m_stopping; }))
                return;
        }
        next += interval;
        // The time stamp is taken when the frame is due, before rendering and encoding.
        const REFERENCE_TIME captured = Now();
        const PropertyLevels levels = Levels();
        if (encodedLevels != levels) {
            picture.Render(levels, picturePixels.data());
            encodedSize = encoder.Encode(picturePixels.data(), encoded.data(), encoded.size());
            encodedLevels = levels;
        }
        Pin().DeliverFrame(
            [&](BYTE* buffer, size_t capacity) {
                // An empty encoding, or one larger than the sample, yields 0 bytes rather than a
                // truncated frame.
                if (encodedSize == 0 || encodedSize > capacity)
                    return size_t {0};
                std::memcpy(buffer, encoded.data(), encodedSize);
                return encodedSize;
            },
            captured);
        // A frame that took longer than its interval is not made up for.
        next = std::max(next, std::chrono::steady_clock::now());
    }
}

} // namespace platform
