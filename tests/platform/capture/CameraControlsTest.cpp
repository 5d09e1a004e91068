/*
 * Exercises CameraControls over a FakeV4l2Device whose controls are filled in by hand. The tests
 * check how each CameraProperty takes its range and its auto and manual flags from the V4L2
 * controls present, including menu entries and disabled controls. They also check that Set writes
 * the automatic switch before any manual value and writes nothing when it refuses, and that Get
 * reports the value together with the mode. device.Writes() logs every write in order, so a test
 * compares only the writes added by one call.
 */
#include "platform/capture/CameraControls.h"

#include "tests/platform/capture/FakeV4l2Device.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;
using namespace platform::testing;

// Starts from an integer control with range 0 to 3 and retypes it as a menu whose allowed entries
// are just items; value is the current mode.
FakeControl ExposureMenu(std::set<uint32_t> items, int32_t value)
{
    FakeControl control = IntegerControl(V4L2_CID_EXPOSURE_AUTO, 0, 3, 1, value);
    control.query.type = V4L2_CTRL_TYPE_MENU;
    control.menuItems = std::move(items);
    return control;
}

// The controls of a typical USB camera: exposure with an aperture-priority menu, focus,
// white balance and gain with their switches, no sharpness, a disabled backlight control.
void MakeTypicalCamera(FakeV4l2Device& device)
{
    // Each control is stored in device.controls under its own id, so the backlight entry can be
    // edited afterwards by id.
    for (FakeControl control : {
             ExposureMenu(
                 {V4L2_EXPOSURE_MANUAL, V4L2_EXPOSURE_APERTURE_PRIORITY}, V4L2_EXPOSURE_APERTURE_PRIORITY),
             IntegerControl(V4L2_CID_EXPOSURE_ABSOLUTE, 3, 2047, 1, 250),
             BooleanControl(V4L2_CID_FOCUS_AUTO, true),
             IntegerControl(V4L2_CID_FOCUS_ABSOLUTE, 0, 250, 5, 0),
             IntegerControl(V4L2_CID_ZOOM_ABSOLUTE, 100, 500, 1, 100),
             BooleanControl(V4L2_CID_AUTO_WHITE_BALANCE, true),
             IntegerControl(V4L2_CID_WHITE_BALANCE_TEMPERATURE, 2800, 6500, 10, 4600),
             IntegerControl(V4L2_CID_BRIGHTNESS, -64, 64, 1, 0),
             IntegerControl(V4L2_CID_CONTRAST, 0, 95, 1, 32),
             IntegerControl(V4L2_CID_GAMMA, 100, 300, 1, 100),
             IntegerControl(V4L2_CID_GAIN, 0, 255, 1, 64),
             IntegerControl(V4L2_CID_SATURATION, 0, 100, 1, 64),
             IntegerControl(V4L2_CID_BACKLIGHT_COMPENSATION, 0, 2, 1, 1),
         })
        device.controls[control.query.id] = control;
    // The control stays in the map but is flagged disabled; the range test expects
    // BacklightCompensation to be Unsupported because of this flag.
    device.controls[V4L2_CID_BACKLIGHT_COMPENSATION].query.flags = V4L2_CTRL_FLAG_DISABLED;
}

TEST(CameraControls, RangesAndCapabilitiesAsTheDeviceOffersThem)
{
    FakeV4l2Device device;
    MakeTypicalCamera(device);
    CameraControls controls(device);
    // Exposure, focus and white balance have an automatic switch on this camera, so they offer
    // both flags; every other property offers only manual.
    constexpr int32_t both = kPropertyFlagAuto | kPropertyFlagManual;
    struct Case {
        CameraProperty property;
        CaptureError result;
        PropertyRange range;
    };
    // Each range is minimum, maximum, step, default and flags, taken from the value control: for
    // exposure that is EXPOSURE_ABSOLUTE (3 to 2047), not the 0 to 3 menu. Sharpness has no
    // control at all.
    const Case cases[] = {
        {CameraProperty::Exposure, CaptureError::None, {3, 2047, 1, 250, both}},
        {CameraProperty::Focus, CaptureError::None, {0, 250, 5, 0, both}},
        {CameraProperty::Zoom, CaptureError::None, {100, 500, 1, 100, kPropertyFlagManual}},
        {CameraProperty::WhiteBalance, CaptureError::None, {2800, 6500, 10, 4600, both}},
        {CameraProperty::Brightness, CaptureError::None, {-64, 64, 1, 0, kPropertyFlagManual}},
        {CameraProperty::Sharpness, CaptureError::Unsupported, {}},
        {CameraProperty::Contrast, CaptureError::None, {0, 95, 1, 32, kPropertyFlagManual}},
        {CameraProperty::Gamma, CaptureError::None, {100, 300, 1, 100, kPropertyFlagManual}},
        {CameraProperty::Gain, CaptureError::None, {0, 255, 1, 64, kPropertyFlagManual}},
        {CameraProperty::Saturation, CaptureError::None, {0, 100, 1, 64, kPropertyFlagManual}},
        {CameraProperty::BacklightCompensation, CaptureError::Unsupported, {}},
    };
    // Keeps the table in step with CameraPropertyControls(): a property added there without a row
    // here fails the test.
    ASSERT_EQ(std::size(cases), CameraPropertyControls().size());
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.property));
        PropertyRange range;
        ASSERT_EQ(controls.GetRange(c.property, range), c.result);
        if (c.result != CaptureError::None)
            continue;
        EXPECT_EQ(range.minimum, c.range.minimum);
        EXPECT_EQ(range.maximum, c.range.maximum);
        EXPECT_EQ(range.step, c.range.step);
        EXPECT_EQ(range.defaultValue, c.range.defaultValue);
        EXPECT_EQ(range.flags, c.range.flags);
    }
}

TEST(CameraControls, ExposureWithOnlyAnAutomaticModeOffersOnlyTheAutoFlag)
{
    FakeV4l2Device device;
    // The menu offers only aperture priority, so there is no manual mode to switch to.
    device.controls[V4L2_CID_EXPOSURE_AUTO] = ExposureMenu({V4L2_EXPOSURE_APERTURE_PRIORITY}, 3);
    device.controls[V4L2_CID_EXPOSURE_ABSOLUTE] = IntegerControl(V4L2_CID_EXPOSURE_ABSOLUTE, 3, 2047, 1, 250);
    CameraControls controls(device);
    PropertyRange range;
    ASSERT_EQ(controls.GetRange(CameraProperty::Exposure, range), CaptureError::None);
    EXPECT_EQ(range.flags, kPropertyFlagAuto);
    EXPECT_EQ(controls.Set(CameraProperty::Exposure, 100, kPropertyFlagManual), CaptureError::Unsupported);
    // An empty log shows the refusal comes before any write, including the absolute exposure
    // value.
    EXPECT_TRUE(device.Writes().empty());
}

TEST(CameraControls, ManualValuesSwitchTheAutomaticModeOffFirst)
{
    FakeV4l2Device device;
    MakeTypicalCamera(device);
    CameraControls controls(device);
    using Writes = std::vector<std::pair<uint32_t, int32_t>>;
    struct Case {
        CameraProperty property;
        int32_t value, flags;
        Writes writes;
    };
    // A manual white balance turns auto off (0) and then writes the temperature; manual exposure
    // selects the MANUAL menu entry and then the absolute value. Automatic exposure selects the
    // camera's only automatic entry, aperture priority, and ignores the value.
    const Case cases[] = {
        {CameraProperty::WhiteBalance, 4020, kPropertyFlagManual,
            {{V4L2_CID_AUTO_WHITE_BALANCE, 0}, {V4L2_CID_WHITE_BALANCE_TEMPERATURE, 4020}}},
        {CameraProperty::Exposure, 500, kPropertyFlagManual,
            {{V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL}, {V4L2_CID_EXPOSURE_ABSOLUTE, 500}}},
        {CameraProperty::Exposure, 500, kPropertyFlagAuto,
            {{V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_APERTURE_PRIORITY}}},
        {CameraProperty::Focus, 17, kPropertyFlagAuto, {{V4L2_CID_FOCUS_AUTO, 1}}}, // the value is left alone
        {CameraProperty::Brightness, -32, kPropertyFlagManual, {{V4L2_CID_BRIGHTNESS, -32}}},
        {CameraProperty::Zoom, 200, kPropertyFlagAuto, {}}, // no automatic zoom: refused
        {CameraProperty::Gain, 51, kPropertyFlagAuto, {}}, // no automatic gain on this camera
        {CameraProperty::Contrast, 5, 0, {}}, // neither flag
        {CameraProperty::Sharpness, 5, kPropertyFlagManual, {}}, // absent
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.property));
        // The log keeps growing across cases, so only the entries added after this snapshot belong
        // to this Set.
        const Writes before = device.Writes();
        const CaptureError result = controls.Set(c.property, c.value, c.flags);
        // Success must come with at least one write, and every refusal must leave the device
        // untouched.
        EXPECT_EQ(result == CaptureError::None, !c.writes.empty());
        const Writes after = device.Writes();
        EXPECT_EQ(Writes(after.begin() + static_cast<long>(before.size()), after.end()), c.writes);
    }
}

TEST(CameraControls, GetReportsTheValueAndTheMode)
{
    FakeV4l2Device device;
    MakeTypicalCamera(device);
    CameraControls controls(device);
    int32_t value = 0;
    int32_t flags = 0;
    // With the auto switch on, Get reports the temperature control's 4600 and only the auto flag;
    // after a manual Set both the value and the mode follow.
    ASSERT_EQ(controls.Get(CameraProperty::WhiteBalance, value, flags), CaptureError::None);
    EXPECT_EQ(value, 4600);
    EXPECT_EQ(flags, kPropertyFlagAuto);
    ASSERT_EQ(controls.Set(CameraProperty::WhiteBalance, 3000, kPropertyFlagManual), CaptureError::None);
    ASSERT_EQ(controls.Get(CameraProperty::WhiteBalance, value, flags), CaptureError::None);
    EXPECT_EQ(value, 3000);
    EXPECT_EQ(flags, kPropertyFlagManual);
    // 65 is one past brightness's maximum of 64, so it is rejected and the device keeps its
    // default of 0.
    EXPECT_EQ(
        controls.Set(CameraProperty::Brightness, 65, kPropertyFlagManual), CaptureError::InvalidArgument);
    EXPECT_EQ(device.Value(V4L2_CID_BRIGHTNESS), 0);
}

} // namespace
