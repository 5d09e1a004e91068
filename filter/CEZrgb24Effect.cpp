// The control interface: the setters store into the pending record for the next frame, which
// takes it over whole at its start.
#include "filter/CEZrgb24.h"
#include "filter/KeyingSetup.h"
#include "platform/com/NoThrow.h"

#include <optional>
#include <utility>

namespace {

// The filter's own copy: the caller may free its string right after the call. A missing
// string reads as empty.
std::wstring CopyString(BSTR text)
{
    return text ? std::wstring(text) : std::wstring();
}

} // namespace

HRESULT CEZrgb24::GetEffect(int32_t* effect)
{
    CAutoLock lock(&m_effectLock);
    if (!effect)
        return E_POINTER;
    *effect = m_effectId;
    return S_OK;
}

HRESULT CEZrgb24::SetEffect(int32_t effect)
{
    CAutoLock lock(&m_effectLock);
    m_effectId = effect;
    SetDirty(TRUE);
    return S_OK;
}

HRESULT CEZrgb24::SetBackground(BSTR path, BSTR fallbackPath, uint8_t scroll, uint8_t showOnlyBackground,
    int32_t zoom, int32_t upDown, int32_t rightLeft)
{
    return platform::HresultOf([&]() -> HRESULT {
        // Copies are made before the lock and the replaced ones freed after it.
        std::optional<filter::BackgroundSettings> settings = filter::BackgroundSettings {CopyString(path),
            CopyString(fallbackPath), scroll != 0, zoom, upDown, rightLeft, showOnlyBackground != 0};
        std::lock_guard lock(m_settingsLock);
        m_pending.background.swap(settings);
        return S_OK;
    });
}

HRESULT CEZrgb24::SetMessage(BSTR text, int32_t colorIndex, uint8_t show, uint8_t mirror)
{
    return platform::HresultOf([&]() -> HRESULT {
        std::optional<filter::MessageSettings> settings
            = filter::MessageSettings {show != 0, mirror != 0, colorIndex, CopyString(text)};
        std::lock_guard lock(m_settingsLock);
        m_pending.message.swap(settings);
        return S_OK;
    });
}

HRESULT CEZrgb24::SetKeying(int32_t restoreBlack, int32_t restoreWhite, int32_t removeGreen,
    int32_t removeGreenSpill, uint8_t useKey, uint8_t showSelectedAreas, int32_t clipLeft, int32_t clipRight,
    uint8_t deNoise)
{
    const KeyingSettings keying = KeyingSettings::FromSetKeying(restoreBlack, restoreWhite, removeGreen,
        removeGreenSpill, useKey, showSelectedAreas, clipLeft, clipRight, deNoise);
    std::lock_guard lock(m_settingsLock);
    m_pending.keying = keying;
    return S_OK;
}

HRESULT CEZrgb24::StartMeasurement()
{
    m_measurement.Start();
    return S_OK;
}

HRESULT CEZrgb24::GetMeasurement(
    int32_t* entropy, int32_t* red, int32_t* green, int32_t* blue, double* reserved)
{
    return m_measurement.Get(entropy, red, green, blue, reserved);
}

void CEZrgb24::TakePendingSettings()
{
    // The pending groups move in whole; the values they replace are freed after the lock.
    std::optional<filter::BackgroundSettings> background;
    std::optional<filter::MessageSettings> message;
    std::lock_guard lock(m_settingsLock);
    if (m_pending.background) {
        background = std::exchange(m_background, std::move(*m_pending.background));
        m_pending.background.reset();
        m_backgroundPrepared = false;
    }
    if (m_pending.message) {
        message = std::exchange(m_message, std::move(*m_pending.message));
        m_pending.message.reset();
        m_messageDirty = true;
    }
    if (m_pending.keying) {
        m_keying = *m_pending.keying;
        m_pending.keying.reset();
        m_framesSinceKeyEstimate = kKeyEstimateRequested;
    }
}
