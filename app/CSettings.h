#pragma once
// The control application's one settings record and its per-webcam settings files. The
// record has no accessors and checks no value: its owner and borrowers read and write the
// fields directly, save after every change and load before every use. User-interface thread
// only; the record has no lock.
#include "platform/com/ComTypes.h"

#include <cstddef>
#include <string>
#include <string_view>

class CSettings {
public:
    // The settings file that records the last webcam and serves every webcam without a file
    // of its own.
    static constexpr std::wstring_view kDefaultSettingsName = L"WebcamDefaultSettings";
    // The largest settings file Load reads and Save writes. A file holds 33 short lines; the
    // longest message the dialog takes, in characters that each need a "\u{...}" form, fits
    // several times over.
    static constexpr size_t kLargestFile = size_t {1} << 20;

    // Reads the Documents folder into sDocumentsFolder (empty when the shell has none). Opens
    // no settings file.
    CSettings();

    // The settings file of name: the settings folder below Documents, name, ".txt". Touches no
    // file.
    std::wstring GetFilePath(std::wstring name) const;

    // Replaces the settings file of sSettingsName with the 33 persisted fields. Writes nothing,
    // and reports nothing, when the file cannot be written, is held by another process, would
    // be larger than kLargestFile or sSettingsName cannot be one file name in the settings
    // folder; the old file then stays.
    void Save();

    // Sets sDefaultBackgroundPath, then reads the settings file of sSettingsName, else the
    // default file. A file that is not a regular file or is larger than kLargestFile cannot be
    // read. false when neither can be read, and then no other field has changed.
    // Never changes sDocumentsFolder, sSettingsName, the change flags, bUseDeviceDefaults or
    // bPreviewOpen.
    bool Load();

    // Fields in declaration order; numbers and flags are 0 until the first Load.
    std::wstring sDocumentsFolder;
    LONG iSharpness = 0;
    LONG iBrightness = 0;
    LONG iContrast = 0;
    LONG iWhiteBalance = 0;
    BYTE iWhiteBalanceAuto = 0;
    LONG iGain = 0;
    BYTE iGainAuto = 0;
    LONG iSat = 0;
    LONG iBacklight = 0;
    LONG iZoom = 0;
    BYTE bCameraRotated = 0;
    BYTE bMirror = 0;
    LONG iRestoreBlack = 0;
    LONG iRestoreWhite = 0;
    LONG iRemoveGreen = 0;
    LONG iRemoveGreenSpill = 0;
    BYTE bUseGreenScreenEffect = 0;
    BYTE bShowSelectedAreas = 0;
    BYTE bDeNoise = 0;
    LONG iClipLeft = 0;
    LONG iClipRight = 0;
    // Kept in full here; the file holds "~" in place of the Documents folder.
    std::wstring sBackgroundFilePath;
    BYTE bScrollBackground = 0;
    LONG iBackgroundZoom = 0;
    LONG iBackgroundUpDown = 0;
    LONG iBackgroundRightLeft = 0;
    BYTE bShowOnlyBackground = 0;
    std::wstring sMessageText;
    LONG iMessageBackgroundColor = 0;
    BYTE bShowMessage = 0;
    BYTE bMirrorMessage = 0;
    BYTE bMessageChanged = 0;
    BYTE bBackgroundChanged = 0;
    std::wstring sWebcamName;
    std::wstring sWebcamResolution;
    // Base name of the file Load and Save use; set by the main dialog only.
    std::wstring sSettingsName;
    BYTE bUseDeviceDefaults = 0;
    // The default background picture, rebuilt by every Load.
    std::wstring sDefaultBackgroundPath;
    BYTE bPreviewOpen = 0;
};
