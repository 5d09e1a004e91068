// The keying filter's property page shown by the property frame: the effect choice reaching the
// filter, the timing edits' rules, and the page's refusals.
#include "filter/IIPEffect.h"
#include "platform/mfc/PropertyPage.h"
#include "platform/mfc/AfxTestDriver.h"
#include "platform/mfc/PropertyFrame.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/filter/object/KeyingFilterHarness.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/ServerEnvironment.h"
#include "tests/support/filters/TestPushSource.h"
#include "tests/support/filters/TestVideo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <clocale>
#include <filesystem>
#include <gtest/gtest.h>

using namespace mfc::test;

namespace {

// Tests the keying filter's property page in two ways. The first is through the property frame,
// driven by a Script that reads and clicks controls once the frame appears. The second is as a
// bare IPropertyPage activated into a window the test owns. Controls are found among a widget's
// children by their controlId property, and the frame is the application's active modal widget.
// The fixture loads the graph and keying filter servers and holds a harness filter whose IIPEffect
// receives what the page applies. The tests cover the initial state, parsing and round-tripping of
// the timing edits under two locales, and refusal of objects without IIPEffect.
QWidget* Frame()
{
    return QApplication::activeModalWidget();
}

// A control of the page in the frame, by its id.
template <class Widget>
Widget* PageControl(int id)
{
    // Walks every descendant of the requested widget type and returns the first whose controlId
    // matches.
    for (Widget* widget : Frame()->findChildren<Widget*>()) {
        if (widget->property("controlId").toInt() == id)
            return widget;
    }
    // A missing id is reported as a non-fatal failure naming it, and null is returned.
    ADD_FAILURE() << "no control " << id;
    return nullptr;
}

QPushButton* FrameButton(QDialogButtonBox::StandardButton which)
{
    // Takes the button from the frame's first button box, which holds Apply and OK.
    return Frame()->findChild<QDialogButtonBox*>()->button(which);
}

// Collects the ids of checked effect buttons among 1002 through 1011; a fresh filter shows only
// 1008.
std::vector<int> CheckedEffects()
{
    std::vector<int> checked;
    for (int id = 1002; id <= 1011; ++id)
        if (PageControl<QAbstractButton>(id)->isChecked())
            checked.push_back(id);
    return checked;
}

class PropertyPage : public testsupport::ServerEnvironment {
protected:
    PropertyPage()
        : ServerEnvironment({TW_GRAPH_SERVER, TW_KEYING_FILTER_SERVER})
    {
    }
    // The application object is ensured once for the whole suite, before any widget is built.
    static void SetUpTestSuite() { EnsureApplication(); }

    // Shows the filter's pages with script driving the frame; the script must close it.
    HRESULT Show(IUnknown* object, Script& script)
    {
        // ShowPropertyPages returns only when the frame closes, so the script must already be
        // running; its recorded failures are checked afterwards.
        script.Start();
        const HRESULT hr = ShowPropertyPages(nullptr, L"Tarnwick Filter)", object);
        EXPECT_EQ(script.Failure(), "");
        return hr;
    }
    static std::function<bool()> FrameShown()
    {
        // The frame counts as shown only once a modal widget exists and already holds its tab
        // widget.
        return [] { return Frame() != nullptr && Frame()->findChild<QTabWidget*>() != nullptr; };
    }

    // An 8x4 filter shared by the page and the frame-processing checks.
    filtertest::KeyingFilterHarness m_filter {8, 4};
    platform::MessageBoxRecorder m_boxes;
};

TEST_F(PropertyPage, AFreshFilterShowsBlueAndTheChosenEffectReachesItWithoutChangingFrames)
{
    // The pattern frame processed before the page opens is the reference for the frame processed
    // after.
    auto before = testfilters::PatternFrame(0, 8, 4);
    ASSERT_EQ(m_filter.Process(before), S_OK);

    std::vector<int> shown;
    QString start, length, title;
    bool applyEnabledBefore = true;
    Script script;
    // Once the frame is up, the script reads the initial state, clicks effect 1002, saves a
    // picture of the frame and closes it with OK, which applies.
    script.WaitFor(FrameShown(), "the frame")
        .Then([&] {
            shown = CheckedEffects();
            start = PageControl<QLineEdit>(1012)->text();
            length = PageControl<QLineEdit>(1014)->text();
            title = Frame()->findChild<QTabWidget*>()->tabText(0);
            applyEnabledBefore = FrameButton(QDialogButtonBox::Apply)->isEnabled();
            QTest::mouseClick(PageControl<QAbstractButton>(1002), Qt::LeftButton);
            // The click marks the page dirty, which enables Apply.
            EXPECT_TRUE(FrameButton(QDialogButtonBox::Apply)->isEnabled());
            std::filesystem::create_directories("pictures");
            // The picture is written under a pictures directory relative to the working directory.
            EXPECT_TRUE(Frame()->grab().save("pictures/keying_filter_property_page.png"));
            FrameButton(QDialogButtonBox::Ok)->click();
        });
    ASSERT_EQ(Show(m_filter.Filter().GetOwner(), script), S_OK);

    EXPECT_EQ(shown, std::vector<int> {1008});
    // The timing edits show the filter's default start and length with six decimals.
    EXPECT_EQ(start, "2.000000");
    EXPECT_EQ(length, "5.000000");
    EXPECT_EQ(title, "Special Effects");
    // Apply stays disabled until a control changes.
    EXPECT_FALSE(applyEnabledBefore);
    int32_t effect = 0;
    m_filter.Effect().GetEffect(&effect);
    // OK applied the clicked effect to the filter.
    EXPECT_EQ(effect, 1002);
    auto after = testfilters::PatternFrame(0, 8, 4);
    ASSERT_EQ(m_filter.Process(after), S_OK);
    // With effect 1002 applied, the same pattern frame comes out unchanged.
    EXPECT_EQ(after, before);
}

// The page as any host drives it, activated again and again into a window of the test's own.
class PageOnItsOwn {
public:
    PageOnItsOwn()
    {
        // The page is created directly through COM, not through a frame; the window matches the
        // activation rectangle.
        EXPECT_EQ(CoCreateInstance(CLSID_KeyingFilterPropertyPage, m_page), S_OK);
        m_window.resize(400, 300);
    }
    ~PageOnItsOwn()
    {
        // The page is detached from its objects only if it was created.
        if (m_page)
            m_page->SetObjects(0, nullptr);
    }
    IPropertyPage* operator->() const { return m_page.Get(); }
    void Activate()
    {
        const RECT rect {0, 0, 400, 300};
        // Activated modal into the test's window at its full size.
        EXPECT_EQ(m_page->Activate(&m_window, &rect, TRUE), S_OK);
    }
    template <class Widget>
    Widget* Control(int id)
    {
        // Same search as PageControl, but within this page's own window.
        for (Widget* widget : m_window.findChildren<Widget*>())
            if (widget->property("controlId").toInt() == id)
                return widget;
        ADD_FAILURE() << "no control " << id;
        return nullptr;
    }
    QString Text(int id) { return Control<QLineEdit>(id)->text(); }
    void Type(int id, const char* text)
    {
        QLineEdit* edit = Control<QLineEdit>(id);
        // Selecting all first makes the typed text replace the edit's contents instead of being
        // inserted.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    void Click(int id) { QTest::mouseClick(Control<QAbstractButton>(id), Qt::LeftButton); }

private:
    ComPtr<IPropertyPage> m_page;
    QWidget m_window;
};

TEST_F(PropertyPage, TimingEditsKeepTheirRulesAcrossActivationsWhateverTheLocale)
{
    struct Case {
        const char* start;
        const char* length;
        const char* shownStart; // on the next activation
        const char* shownLength;
    };
    // Each row is applied and read back on the next activation. A refused input keeps the values
    // last applied, so later rows depend on earlier ones: the "inf" row shows the 32.5 and 7 left
    // by the third row.
    const Case cases[] = {
        {"1.5", "-2", "2.000000", "5.000000"},          // one negative keeps both
        {"soon", "0.00000001", "0.000000", "0.000000"}, // no number; below 100 ns
        {"  3.25e1xyz", "7", "32.500000", "7.000000"},  // the leading number
        {"inf", "1", "32.500000", "7.000000"},          // refused like a negative
        {"1", "nan", "32.500000", "7.000000"},
        {"1e300", "1", "32.500000", "7.000000"},        // the 100 ns count overflows
        {"-1e300", "1", "32.500000", "7.000000"},
        {"922337203685.5", "1", "32.500000", "7.000000"},  // just beyond the 64-bit count
        {"922337203685", "-0.00000001", "922337203685.000000", "0.000000"}, // within; -10 ns truncates to 0
    };
    // The second pass repeats the rows under a decimal-comma locale; the expected strings keep a
    // dot.
    for (const bool comma : {false, true}) {
        // A decimal comma in the process locale changes neither the reading nor the writing.
        if (comma) {
            // Without such a locale the test cannot run its second pass and stops.
            ASSERT_TRUE(testsupport::SetCommaLocale(Root())) << "no locale with a decimal comma";
        }
        const char* locale = comma ? "comma" : "C";
        // Each pass gets a new page on the same filter, and its first row again expects 2 and 5.
        PageOnItsOwn page;
        IUnknown* filter = m_filter.Filter().GetOwner();
        ASSERT_EQ(page->SetObjects(1, &filter), S_OK);
        for (const Case& row : cases) {
            page.Activate();
            page.Type(1012, row.start);
            page.Type(1014, row.length);
            // Clicking effect 1011 dirties the page whatever becomes of the times, so every row
            // has something to apply.
            page.Click(1011);
            EXPECT_EQ(page->IsPageDirty(), S_OK);
            // Apply succeeds even when the typed times are refused.
            EXPECT_EQ(page->Apply(), S_OK);
            EXPECT_EQ(page->IsPageDirty(), S_FALSE);
            EXPECT_EQ(page->Deactivate(), S_OK);
            page.Activate();
            EXPECT_EQ(page.Text(1012).toStdString(), row.shownStart) << locale << " " << row.start;
            EXPECT_EQ(page.Text(1014).toStdString(), row.shownLength) << locale << " " << row.length;
            // Filling the controls does not make the page dirty.
            EXPECT_EQ(page->IsPageDirty(), S_FALSE);
            page->Deactivate();
        }
        int32_t effect = 0;
        m_filter.Effect().GetEffect(&effect);
        EXPECT_EQ(effect, 1011) << "applied whatever became of the times";
        // The effect is set back to the fresh filter's 1008 for the next pass.
        m_filter.Effect().SetEffect(1008);
        // Restores the default numeric locale so later code parses with a dot.
        std::setlocale(LC_NUMERIC, "C");
    }
}

TEST_F(PropertyPage, RefusesAnObjectWithoutItsInterfaceAndApplyingWithoutOne)
{
    // The test source is a filter without IIPEffect: the frame is not shown for it.
    auto source = testfilters::TestPushSource::Create({});
    IUnknown* object = static_cast<IBaseFilter*>(source.Get());
    // The property frame refuses an object that lacks the interface with E_NOINTERFACE and leaves
    // no modal widget open.
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, 0, 0, L"Source", 1, &object, 1, &CLSID_KeyingFilterPropertyPage),
        E_NOINTERFACE);
    EXPECT_EQ(Frame(), nullptr);

    PageOnItsOwn page;
    // The page keeps no object, yet it still activates and takes a click.
    EXPECT_EQ(page->SetObjects(1, &object), E_NOINTERFACE);
    page.Activate();
    page.Click(1002);
    // With no filter to apply to, Apply fails with E_POINTER and the page stays dirty.
    EXPECT_EQ(page->Apply(), E_POINTER);
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    page->Deactivate();
}

} // namespace
