/*
 * Maps each CameraProperty to a V4L2 value control and, optionally, an automatic-mode control, and
 * reads or writes them on m_device. GetRange, Get and Set each first run Inspect, which asks the
 * driver which of the two controls can be used and which values switch the automatic mode on and
 * off. Each then acts only on what Inspect found. The table is indexed by enum value, and a
 * compile-time check enforces that order.
 */
#include "platform/capture/CameraControls.h"

#include <iterator>

namespace platform {

namespace {

// A zero automatic control marks a property with no automatic mode.
constexpr PropertyControls kControls[] = {
    {CameraProperty::Exposure, V4L2_CID_EXPOSURE_ABSOLUTE, V4L2_CID_EXPOSURE_AUTO},
    {CameraProperty::Focus, V4L2_CID_FOCUS_ABSOLUTE, V4L2_CID_FOCUS_AUTO},
    {CameraProperty::Zoom, V4L2_CID_ZOOM_ABSOLUTE, 0},
    {CameraProperty::WhiteBalance, V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CID_AUTO_WHITE_BALANCE},
    {CameraProperty::Brightness, V4L2_CID_BRIGHTNESS, 0},
    {CameraProperty::Sharpness, V4L2_CID_SHARPNESS, 0},
    {CameraProperty::Contrast, V4L2_CID_CONTRAST, 0},
    {CameraProperty::Gamma, V4L2_CID_GAMMA, 0},
    {CameraProperty::Gain, V4L2_CID_GAIN, V4L2_CID_AUTOGAIN},
    {CameraProperty::Saturation, V4L2_CID_SATURATION, 0},
    {CameraProperty::BacklightCompensation, V4L2_CID_BACKLIGHT_COMPENSATION, 0},
};

constexpr bool RowsInPropertyOrder()
{
    for (size_t i = 0; i < std::size(kControls); ++i)
        if (static_cast<size_t>(kControls[i].property) != i)
            return false;
    return true;
}
static_assert(RowsInPropertyOrder(), "Row() indexes the table by property");

const PropertyControls& Row(CameraProperty property)
{
    return kControls[static_cast<size_t>(property)];
}

bool Usable(const v4l2_queryctrl& control)
{
    return !(control.flags & V4L2_CTRL_FLAG_DISABLED);
}

} // namespace

std::span<const PropertyControls> CameraPropertyControls()
{
    return kControls;
}

// What the device offers for one property. The exposure switch is a menu whose automatic
// entry differs between cameras (UVC cameras mostly offer aperture priority only).
struct CameraControls::Probe {
    v4l2_queryctrl value {};
    bool hasValue = false;
    uint32_t autoId = 0;
    bool hasAuto = false;
    // The defaults 1 and 0 suit on/off automatic controls; Inspect replaces them for a menu
    // control.
    int32_t autoOn = 1;
    int32_t autoOff = 0;
    bool canSwitchOff = true;
};

CaptureError CameraControls::Inspect(CameraProperty property, Probe& probe)
{
    const PropertyControls& row = Row(property);
    probe.value.id = row.valueControl;
    // The value control counts only when the query succeeds and it is neither disabled nor
    // read-only.
    probe.hasValue = m_device.QueryControl(probe.value) == 0 && Usable(probe.value)
        && !(probe.value.flags & V4L2_CTRL_FLAG_READ_ONLY);
    if (row.autoControl) {
        v4l2_queryctrl control {};
        control.id = row.autoControl;
        probe.autoId = row.autoControl;
        probe.hasAuto = m_device.QueryControl(control) == 0 && Usable(control);
        // A menu-type switch is read with the exposure menu's entries.
        if (probe.hasAuto && control.type == V4L2_CTRL_TYPE_MENU) {
            auto offers = [&](int32_t item) {
                v4l2_querymenu entry {};
                entry.id = control.id;
                entry.index = static_cast<uint32_t>(item);
                // The index is checked against the control's range before the driver is asked; an
                // entry the driver does not offer fails QueryMenu.
                return item >= control.minimum && item <= control.maximum && m_device.QueryMenu(entry) == 0;
            };
            probe.autoOff = V4L2_EXPOSURE_MANUAL;
            probe.canSwitchOff = offers(V4L2_EXPOSURE_MANUAL);
            // Aperture priority is preferred over full auto. With neither offered, the property is
            // treated as having no automatic mode.
            if (offers(V4L2_EXPOSURE_APERTURE_PRIORITY))
                probe.autoOn = V4L2_EXPOSURE_APERTURE_PRIORITY;
            else if (offers(V4L2_EXPOSURE_AUTO))
                probe.autoOn = V4L2_EXPOSURE_AUTO;
            else
                probe.hasAuto = false;
        }
    }
    if (!probe.hasValue && !probe.hasAuto)
        return CaptureError::Unsupported;
    // With an automatic mode that cannot be left, the value cannot be set by hand.
    if (probe.hasAuto && !probe.canSwitchOff)
        probe.hasValue = false;
    return CaptureError::None;
}

int CameraControls::WriteControl(uint32_t id, int32_t value)
{
    v4l2_control control {id, value};
    return m_device.SetControl(control);
}

CaptureError CameraControls::GetRange(CameraProperty property, PropertyRange& range)
{
    Probe probe;
    if (const CaptureError error = Inspect(property, probe); error != CaptureError::None)
        return error;
    // The range is reset first, so a property with only an automatic switch reports zeros and just
    // kPropertyFlagAuto.
    range = {};
    if (probe.hasValue)
        range = {probe.value.minimum, probe.value.maximum, probe.value.step, probe.value.default_value,
            kPropertyFlagManual};
    if (probe.hasAuto)
        range.flags |= kPropertyFlagAuto;
    return CaptureError::None;
}

CaptureError CameraControls::Get(CameraProperty property, int32_t& value, int32_t& flags)
{
    Probe probe;
    if (const CaptureError error = Inspect(property, probe); error != CaptureError::None)
        return error;
    value = 0;
    // Without a usable value control, value stays 0; without a switch, flags stay manual.
    flags = kPropertyFlagManual;
    if (probe.hasValue) {
        v4l2_control control {probe.value.id, 0};
        if (const int error = m_device.GetControl(control))
            return CaptureErrorFromErrno(error);
        value = control.value;
    }
    if (probe.hasAuto) {
        v4l2_control control {probe.autoId, 0};
        if (const int error = m_device.GetControl(control))
            return CaptureErrorFromErrno(error);
        // Any value but the off entry reads as automatic.
        if (control.value != probe.autoOff)
            flags = kPropertyFlagAuto;
    }
    return CaptureError::None;
}

CaptureError CameraControls::Set(CameraProperty property, int32_t value, int32_t flags)
{
    Probe probe;
    if (const CaptureError error = Inspect(property, probe); error != CaptureError::None)
        return error;
    // flags must be exactly one of the two flags; combining them gives InvalidArgument. Turning
    // automatic on leaves the value control untouched.
    if (flags == kPropertyFlagAuto) {
        if (!probe.hasAuto)
            return CaptureError::Unsupported;
        return CaptureErrorFromErrno(WriteControl(probe.autoId, probe.autoOn));
    }
    if (flags != kPropertyFlagManual)
        return CaptureError::InvalidArgument;
    if (!probe.hasValue)
        return CaptureError::Unsupported;
    // The driver ignores or refuses a manual value while its automatic mode is on.
    if (probe.hasAuto) {
        // The automatic mode is switched off before the value is written. If that write then
        // fails, the mode stays off.
        if (const int error = WriteControl(probe.autoId, probe.autoOff))
            return CaptureErrorFromErrno(error);
    }
    return CaptureErrorFromErrno(WriteControl(probe.value.id, value));
}

} // namespace platform
