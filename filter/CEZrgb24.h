#pragma once
// The keying filter: takes RGB24 video, copies each frame into its one output buffer and
// works on it there: keys out the green screen against the background picture, lays the
// message band over the bottom rows and measures frames for the automatic setup.
//
// Threads: negotiation runs on the thread that connects the pins; Transform and ProcessFrame
// on the upstream streaming thread, one frame at a time; IIPEffect on the control
// application's UI thread (GetEffect and SetEffect also on a property page's thread). The
// setters only fill m_pending under m_settingsLock; each frame takes it over at its start,
// so every other field below is the streaming thread's alone.
#include "filter/BackgroundPreparation.h"
#include "filter/IIPEffect.h"
#include "filter/KeyingPass.h"
#include "filter/KeyingSetup.h"
#include "filter/Measurement.h"
#include "filter/MessageSettings.h"
#include "filter/PendingSettings.h"
#include "platform/dshow/Filters.h"
#include "platform/gdiplus/Bitmap.h"
#include "platform/gdiplus/BitmapData.h"
#include "platform/strmbase/CPersistStream.h"
#include "platform/strmbase/CTransformFilter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class CEZrgb24 : public CTransformFilter,
                 public IIPEffect,
                 public ISpecifyPropertyPages,
                 public CPersistStream {
public:
    // The creation function of the server's "Image Effects" row. [any thread]
    static CUnknown* CreateInstance(IUnknown* outer, HRESULT* hr);
    ~CEZrgb24() override;

    DECLARE_IUNKNOWN
    // IIPEffect and ISpecifyPropertyPages here, the rest from the base filter; IPersistStream
    // is not answered. [any thread]
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    // CLSID_KeyingFilter. [any thread]
    HRESULT GetClassID(CLSID* clsid) override { return CBaseFilter::GetClassID(clsid); }

    // Negotiation. [control thread]
    HRESULT CheckInputType(const CMediaType* type) override;
    HRESULT CheckTransform(const CMediaType* input, const CMediaType* output) override;
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
    // RGB24 video whose VIDEOINFOHEADER says 24 bits; a missing or short format block is
    // refused without being read. [control thread]
    static bool IsSupportedType(const CMediaType* type);

    // Copies the frame, then processes the copy in place. [streaming thread]
    HRESULT Transform(IMediaSample* input, IMediaSample* output) override;
    // Bytes, times, media times, flags and a changed type from source to destination; the
    // copy never runs past the destination buffer. [streaming thread]
    HRESULT CopySample(IMediaSample* source, IMediaSample* destination);
    // The frame sequence on the output sample in place; S_OK for every sample given.
    // [streaming thread]
    HRESULT ProcessFrame(IMediaSample* sample);
    // The key colour of a frame into m_keyRed, m_keyGreen, m_keyBlue. [streaming thread]
    void EstimateKeyColor(const uint8_t* frame, int32_t width, int32_t height, int32_t stride);

    // One page: CLSID_KeyingFilterPropertyPage. [any thread]
    HRESULT GetPages(CAUUID* pages) override;

    // IIPEffect. [UI thread; GetEffect and SetEffect also a property page's thread]
    HRESULT GetEffect(int32_t* effect) override;
    HRESULT SetEffect(int32_t effect) override;
    HRESULT SetBackground(BSTR path, BSTR fallbackPath, uint8_t scroll, uint8_t showOnlyBackground,
        int32_t zoom, int32_t upDown, int32_t rightLeft) override;
    HRESULT SetMessage(BSTR text, int32_t colorIndex, uint8_t show, uint8_t mirror) override;
    HRESULT StartMeasurement() override;
    HRESULT GetMeasurement(
        int32_t* entropy, int32_t* red, int32_t* green, int32_t* blue, double* reserved) override;
    HRESULT SetKeying(int32_t restoreBlack, int32_t restoreWhite, int32_t removeGreen,
        int32_t removeGreenSpill, uint8_t useKey, uint8_t showSelectedAreas, int32_t clipLeft,
        int32_t clipRight, uint8_t deNoise) override;

    // The effect id and timing: 4 + 8 + 8 bytes, little-endian. Nothing calls WriteSettings.
    // [control thread]
    HRESULT WriteSettings(IStream* stream);
    HRESULT ReadFromStream(IStream* stream) override;

protected:
    CEZrgb24(IUnknown* outer, HRESULT* hr);

    // Frame stages, in the order ProcessFrame runs them. [streaming thread]
    void TakePendingSettings();
    void FollowFrameSize(int32_t width, int32_t height);
    bool PrepareBackgroundStage(const uint8_t* frame, int32_t width, int32_t height);
    void RenderMessageStage(int32_t width, int32_t height);
    void ScrollMessageStage();
    void ScrollBackgroundStage(int32_t width);
    void KeyColorStage(const uint8_t* frame, int32_t width, int32_t height);
    void OverlayMessageStage(uint8_t* frame, int32_t width, int32_t height);
    void KeyingStage(uint8_t* frame, int32_t width, int32_t height);

    // The loaded picture (Background stage).
    std::unique_ptr<Gdiplus::Bitmap> m_pBackgroundBitmap;
    Gdiplus::BitmapData m_backgroundData {};
    int32_t m_imageHeight = 0;
    int32_t m_imageWidth = 0;
    int32_t m_imageStride = 0;
    // Keying step: 2 x 2 blocks on wide frames.
    int32_t m_blockSize = 1;
    const uint8_t* m_imageBits = nullptr;
    // The frame as it came at the last preparation, then the smoothing's memory.
    std::unique_ptr<uint8_t[]> m_pPreviousFrame;
    size_t m_previousFrameBytes = 0;
    // What the keying pass works out once per key colour and set of keying values.
    KeyingTables m_keyingTables;
    // Key colour, set by the estimation before any frame is keyed.
    double m_keyGreen = 0;
    double m_keyRed = 0;
    double m_keyBlue = 0;
    // Frames since the last key-colour estimate (KeyingSetup.h).
    int32_t m_framesSinceKeyEstimate = kKeyEstimateRequested;
    int32_t m_backgroundScrollPos = -1;
    int32_t m_backgroundOffsetY = 0;
    int32_t m_backgroundOffsetX = 0;
    int32_t m_backgroundScrollDir = 1;
    int32_t m_backgroundScrollRange = 0;
    // SetKeying's values as of this frame; until the first SetKeying those of KeyingSettings.
    KeyingSettings m_keying;
    int32_t m_clipLeftMargin = 0;
    int32_t m_clipRightMargin = 0;
    bool m_backgroundLoaded = false;
    bool m_backgroundPrepared = false;
    // SetBackground's values as of this frame: the paths (the filter's own copies), scrolling,
    // zoom and position, showing the background alone.
    filter::BackgroundSettings m_background;
    // The requested path of the picture last loaded, compared by text.
    std::wstring m_loadedPath = L"NoSet";
    double m_backgroundScale = 0;
    int32_t m_bgBufferWidth = 0;
    int32_t m_bgBufferHeight = 0;
    std::unique_ptr<uint8_t[]> m_pBackgroundBuffer;
    // The rendered message strip (Message stage).
    int32_t m_messageStride = 0;
    std::unique_ptr<uint8_t[]> m_pMessageStrip;
    int32_t m_messageBandHeight = 0;
    int32_t m_messageTextWidth = 0;
    int32_t m_messageScrollPos = 0;
    // SetMessage's values as of this frame: text, colour, shown, mirrored.
    filter::MessageSettings m_message;
    bool m_messageDirty = true;
    bool m_messageScrolling = false;
    int32_t m_messageScrollStep = 1;
    // m_measuring, m_measureFrameCount, m_measuredFrames, the bright sums and count and
    // m_measuredEntropy, behind the measurement's own short lock.
    Measurement m_measurement;
    // Guards m_effectId.
    CCritSec m_effectLock;
    int32_t m_effectId = 1008;
    // 100 ns units; kept and persisted only.
    int64_t m_effectStart = 0;
    int64_t m_effectLength = 0;

    // The setters' values for the next frame.
    std::mutex m_settingsLock;
    PendingSettings m_pending;
    // The frame size the background and strip were last prepared for.
    int32_t m_preparedWidth = 0;
    int32_t m_preparedHeight = 0;
    ULONG_PTR m_gdiplusToken = 0;
};
