// The control interface: the setters store into the pending record for the next frame, which
// takes it over whole at its start.
#include "filter/CEZrgb24.h"
#include "filter/KeyingSetup.h"
#include "platform/com/NoThrow.h"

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
        std::wstring pathCopy = CopyString(path);
        std::wstring fallbackCopy = CopyString(fallbackPath);
        std::lock_guard lock(m_settingsLock);
        std::swap(m_pending.backgroundPath, pathCopy);
        std::swap(m_pending.fallbackPath, fallbackCopy);
        m_pending.scrollBackground = scroll != 0;
        m_pending.showOnlyBackground = showOnlyBackground != 0;
        m_pending.backgroundZoom = zoom;
        m_pending.backgroundUpDown = upDown;
        m_pending.backgroundRightLeft = rightLeft;
        m_pending.backgroundChanged = true;
        return S_OK;
    });
}

HRESULT CEZrgb24::SetMessage(BSTR text, int32_t colorIndex, uint8_t show, uint8_t mirror)
{
    return platform::HresultOf([&]() -> HRESULT {
        std::wstring textCopy = CopyString(text);
        std::lock_guard lock(m_settingsLock);
        std::swap(m_pending.messageText, textCopy);
        m_pending.messageColorIndex = colorIndex;
        m_pending.showMessage = show != 0;
        m_pending.mirrorMessage = mirror != 0;
        m_pending.messageChanged = true;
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
    m_pending.keyingChanged = true;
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
    // The pending strings move in; the ones they replace are freed after the lock.
    std::wstring oldPath, oldFallback, oldText;
    std::lock_guard lock(m_settingsLock);
    if (m_pending.backgroundChanged) {
        oldPath = std::exchange(m_backgroundPath, std::move(m_pending.backgroundPath));
        oldFallback = std::exchange(m_fallbackPath, std::move(m_pending.fallbackPath));
        m_scrollBackground = m_pending.scrollBackground;
        m_showOnlyBackground = m_pending.showOnlyBackground;
        m_backgroundZoom = m_pending.backgroundZoom;
        m_backgroundUpDown = m_pending.backgroundUpDown;
        m_backgroundRightLeft = m_pending.backgroundRightLeft;
        m_backgroundPrepared = false;
        m_pending.backgroundChanged = false;
    }
    if (m_pending.messageChanged) {
        oldText = std::exchange(m_messageText, std::move(m_pending.messageText));
        m_messageColorIndex = m_pending.messageColorIndex;
        m_showMessage = m_pending.showMessage;
        m_mirrorMessage = m_pending.mirrorMessage;
        m_messageDirty = true;
        m_pending.messageChanged = false;
    }
    if (m_pending.keyingChanged) {
        const KeyingSettings& k = m_pending.keying;
        m_restoreBlack = k.restoreBlack;
        m_restoreWhite = k.restoreWhite;
        m_removeGreen = k.removeGreen;
        m_removeGreenSpill = k.removeGreenSpill;
        m_useKey = k.useKey;
        m_showSelectedAreas = k.showSelectedAreas;
        m_clipLeft = k.clipLeft;
        m_clipRight = k.clipRight;
        m_deNoise = k.deNoise;
        RequestKeyEstimate(m_framesSinceKeyEstimate);
        m_pending.keyingChanged = false;
    }
}

KeyingSettings CEZrgb24::CurrentKeyingSettings() const
{
    return KeyingSettings {m_restoreBlack, m_restoreWhite, m_removeGreen, m_removeGreenSpill, m_useKey,
        m_showSelectedAreas, m_clipLeft, m_clipRight, m_deNoise};
}
