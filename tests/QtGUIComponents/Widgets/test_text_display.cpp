// Text displays, twin texts and labelled components on the offscreen platform: the cached
// rendering, the opaque-background rule, alignment bits, vertical text, the baseline of a
// value and its units, placement by the two layouts, names from captions, and screenshots
// checked against the displays' own geometry.
#include "QtGUIComponents/TWNetDrivers/Widgets/ValueInterpreterQObject.h"
#include "QtGUIComponents/Widgets/Text/TextDisplay.h"
#include "QtGUIComponents/Widgets/Text/TwinText.h"
#include "ControlTestSupport.h"
#include "EventLoopWait.h"
#include "LogCapture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace test_text_display {

namespace {
// Shared ground for the text tests. A test builds displays from Style(), takes a picture with
// Shoot, and reads the painted area back through InkOf, so the checks rest on pixels and geometry
// rather than on how the display paints.
class TextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The GUI comes first because Qt needs its application object before fonts can be used.
        nControlTest::EnsureGui();
        mFonts = cFontManager::Instance();
    }
    // A style of scaled font entry i in the colour.
    sFontStyle Style(int i, QColor const* colour) const { return sFontStyle{&mFonts->mScaledFonts[i], colour}; }
    // The smallest rectangle of pixels near the colour.
    static QRect InkOf(QImage const& image, QColor c)
    {
        // A null rectangle joined with another gives the other, so the first matching pixel starts
        // the area. With no match it stays empty, which is why callers check isEmpty() before they
        // use the edges.
        QRect area;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                QColor const p = image.pixelColor(x, y);
                // Each channel may differ by up to 59, so for white every channel must be at least
                // 196. Faint antialiased edge pixels drop out, and yellow never passes for white
                // because their blue channels are 255 apart.
                if (p.alpha() > 200 && std::abs(p.red() - c.red()) < 60 && std::abs(p.green() - c.green()) < 60 &&
                    std::abs(p.blue() - c.blue()) < 60)
                    area |= QRect(x, y, 1, 1);
            }
        return area;
    }

    cFontManager* mFonts = nullptr;
    // A style carries the address of its colour, not a copy made here. As fixture members, the
    // colours outlive the displays that a test body creates.
    QColor const mWhite{255, 255, 255};
    QColor const mYellow{255, 255, 0};
};
} // namespace

TEST_F(TextTest, TheTextIsRenderedOncePerChangeAndDrawnWhereTheAlignmentSays)
{
    cTextDisplay display("Gain", Style(15, &mWhite));
    display.resize(120, 30);
    // Border and background share a dark blue that is far from both white and yellow, so InkOf can
    // only pick up text.
    display.SetBorderColour(QColor(0, 0, 80));
    display.SetBackground(QColor(0, 0, 80));
    // The spy is attached after the size and colours are set, so the counts below start from the
    // alignment change.
    QSignalSpy visuals(&display, &cTextDisplay::UpdateVisuals);
    display.SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(visuals.count(), 1);
    QImage left = nControlTest::Shoot(display, "text_left");
    // Taking the picture paints the display, which rebuilds the cached pixmap and clears the dirty
    // flag.
    EXPECT_FALSE(display.IsPixmapDirty());
    QRect const ink = InkOf(left, mWhite);
    ASSERT_FALSE(ink.isEmpty());
    // A few columns of slack allow for the space in front of the first glyph. The right edge must
    // stay in the left half of the 120 pixels.
    EXPECT_LE(ink.left(), 3);
    EXPECT_LT(ink.right(), 60);

    // Bits above the alignment stay; a value that differs only there changes nothing.
    display.SetAlignment(Qt::Alignment(int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextExpandTabs | 0x800));
    // Still one: the two extra bits are outside the alignment, so there is no second update.
    EXPECT_EQ(visuals.count(), 1);
    display.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QRect const right = InkOf(nControlTest::Shoot(display, "text_right"), mWhite);
    // The last column is 119, so this gives the same three pixels of slack as on the left.
    EXPECT_GE(right.right(), 116);
    EXPECT_NEAR(right.width(), ink.width(), 1);  // antialiasing at another sub-pixel offset

    // Active: the whole text in the active colour.
    display.SetActiveColour(mYellow);
    display.SetActive(true);
    QImage const active = nControlTest::Shoot(display, "text_active");
    EXPECT_FALSE(InkOf(active, mYellow).isEmpty());
    // Without this check, text only partly drawn in yellow would pass.
    EXPECT_TRUE(InkOf(active, mWhite).isEmpty());

    // The wrap mode waits for the next rebuild.
    int const before = visuals.count();
    // The count is compared with the value taken just before, since the active state and colour
    // may have added updates of their own. The pixmap must stay clean as well, or the next paint
    // would already use the new mode.
    display.SetTextWrapMode(Qt::TextSingleLine);
    EXPECT_EQ(visuals.count(), before);
    EXPECT_FALSE(display.IsPixmapDirty());
}

TEST_F(TextTest, VerticalTextRunsDownTheDisplay)
{
    cTextDisplay display("Vertical", Style(15, &mWhite));
    display.resize(24, 120);
    display.SetTextOrientation(Qt::Vertical);
    QRect const ink = InkOf(nControlTest::Shoot(display, "text_vertical"), mWhite);
    ASSERT_FALSE(ink.isEmpty());
    // The ratio tells turned text from level text without depending on exact font metrics.
    EXPECT_GT(ink.height(), ink.width() * 2) << "turned by 90 degrees";
}

TEST_F(TextTest, OnlyAnOpaqueBackgroundWithTheBlueBorderAndSquareCornersPaintsOpaquely)
{
    // The first row meets all the conditions and each later row breaks just one: the border
    // colour, the alpha (254 is already not opaque) and the corner radius (3 instead of 0).
    struct sCase {
        QColor background, border;
        int radius;
        bool opaque;
    } const cases[] = {
        {QColor(10, 10, 10), QColor(0, 0, 255), 0, true},
        {QColor(10, 10, 10), QColor(255, 0, 0), 0, false},
        {QColor(10, 10, 10, 254), QColor(0, 0, 255), 0, false},
        {QColor(10, 10, 10), QColor(0, 0, 255), 3, false},
    };
    for (auto const& c : cases) {
        cTextDisplay display("x", Style(15, &mWhite));
        display.SetBorderColour(c.border);
        display.SetCornerRadius(c.radius);
        // The background is set last, when border and radius already have the values of the case.
        display.SetBackground(c.background);
        EXPECT_EQ(display.testAttribute(Qt::WA_OpaquePaintEvent), c.opaque);
        // The sheet has a fixed grey, not the background of the case. Comparing the equality with
        // c.opaque also requires that the other rows do not carry this sheet.
        EXPECT_EQ(display.styleSheet() == "background-color: rgb(77, 77, 79);", c.opaque);
    }
}

TEST_F(TextTest, ValueAndUnitsShareABaselineWhereverTheAlignmentPutsThem)
{
    // Both size orders are needed, since the vertical placement depends on which text is larger.
    for (bool largerValue : {true, false}) {
        SCOPED_TRACE(largerValue);
        cTextDisplay value("-12.5", Style(largerValue ? 24 : 10, &mWhite));
        cTextDisplay units("dB", Style(largerValue ? 10 : 24, &mWhite));
        value.SetText("-12.5");
        // The offset from the origin shows up any code that forgets r.left() or r.top(). The
        // columns run from 5 to 205, as QRect::right() is left + width - 1.
        QRect const r(5, 7, 201, 60);
        for (int alignment : {cUIUtility::LEFT, cUIUtility::CENTRE, cUIUtility::RIGHT}) {
            cUIUtility::LayoutTwinTextDisplays(r, &value, &units, alignment);
            // A baseline lies at the top of the display plus its ascent, so equal sums mean that
            // the texts stand on one line.
            EXPECT_EQ(value.y() + value.GetAscent(), units.y() + units.GetAscent());
            EXPECT_EQ(units.x(), value.x() + value.width());
            // The larger value is centred in the height. A smaller one is moved down from there by
            // the difference in ascents: with height 16 and ascents 12 and 28 it goes from 7 + 22
            // = 29 to 45, and the units start at 45 + 12 - 28 = 29.
            EXPECT_EQ(value.y(), largerValue ? r.top() + (r.height() - value.height()) / 2
                                             : r.top() + (r.height() - value.height()) / 2 +
                                                   (units.GetAscent() - value.GetAscent()));
            int const total = value.width() + units.width();
            // With a total width of 81, for example, the value starts at 5 on the left, at 5 + 120
            // / 2 = 65 in the centre and at 205 - 81 + 1 = 125 on the right.
            int const x = alignment == cUIUtility::LEFT     ? r.left()
                          : alignment == cUIUtility::CENTRE ? r.left() + (r.width() - total) / 2
                                                             : r.right() - total + 1;
            EXPECT_EQ(value.x(), x) << alignment;
        }
        // This relies on RIGHT being the last alignment in the loop, so the units must end exactly
        // on the last column.
        EXPECT_EQ(units.x() + units.width() - 1, r.right());
        cLogCapture log;
        cUIUtility::LayoutTwinTextDisplays(r, &value, &units, 7);
        EXPECT_EQ(log.ErrorCount("Unhandled enum value"), 1);
        // Zero differs from r.left(), which is 5, so an unknown alignment is not simply treated as
        // LEFT.
        EXPECT_EQ(value.x(), 0);
    }
}

TEST_F(TextTest, TwinTextFollowsItsInterpreter)
{
    cTWCCFormat format(cTWCCFormat::GAIN_OFFSET_DB, cTWCCFormat::ONE_DECIMAL_PLACE, false);
    cTWCCValueInterpreterQObject interpreter(0x8000, &format, nullptr);
    cTwinTextWidget twin(Style(20, &mWhite), Style(12, &mWhite));
    twin.resize(120, 40);
    twin.ConnectToValueInterpreter(&interpreter);
    // The expected texts come from the same format object, so the test checks the connection and
    // not the wording of the format.
    cValueUnitStrings const expected = format.InterpretValue(0x8000, 1.0);
    EXPECT_EQ(twin.GetValueDisplay()->GetText(), expected.value);
    EXPECT_EQ(twin.GetUnitsDisplay()->GetText(), QString(expected.units));
    interpreter.EmitInterpretedValue(0x8300);
    // The display need not change within the emitting call, so the event loop runs until the text
    // matches or the time is up.
    ASSERT_TRUE(nTestEvents::WaitFor(
        [&] { return twin.GetValueDisplay()->GetText() == format.InterpretValue(0x8300, 1.0).value; }, 5000));
    twin.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&twin));
    QImage const shot = nControlTest::Shoot(twin, "twin_text");
    // Both texts lie inside their displays, which lie side by side.
    cTextDisplay* v = twin.GetValueDisplay();
    cTextDisplay* u = twin.GetUnitsDisplay();
    EXPECT_EQ(u->x(), v->x() + v->width());
    QRect const ink = InkOf(shot, mWhite);
    ASSERT_FALSE(ink.isEmpty());
    // Ink outside the joined rectangles would mean text painted beyond its own display.
    EXPECT_TRUE(v->geometry().united(u->geometry()).contains(ink));
}

TEST_F(TextTest, LabeledComponentsAreNamedByTheirCaptionAndPlacedByTheLayout)
{
    // The labelled component takes its component as a child.
    auto* unnamed = new QWidget;
    unnamed->setMinimumSize(30, 30);
    cLabeledComponent labelled("Input\nGain Trim", Style(15, &mWhite), unnamed);
    // The line break and the space are dropped from the caption to form the name.
    EXPECT_EQ(labelled.objectName(), "InputGainTrim");
    EXPECT_EQ(unnamed->objectName(), "InputGainTrim");
    // As a child, the component is deleted with labelled, so the test never deletes it.
    EXPECT_EQ(unnamed->parentWidget(), &labelled);
    auto* caption = labelled.findChild<cTextDisplay*>();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetText(), "Input\nGain Trim");
    EXPECT_EQ(caption->objectName(), "InputGainTrimLabel");

    auto* named = new QWidget;
    named->setObjectName("Keep");
    cLabeledComponent second("Other", Style(15, &mWhite), named);
    // A name that is already set wins over the caption.
    EXPECT_EQ(named->objectName(), "Keep");

    // Label below, a component that grows vertically: it starts at the top and takes the
    // height less label and spacing.
    QWidget host;
    auto* component = new QWidget;
    component->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* label = new cTextDisplay("Below", Style(15, &mWhite));
    auto* layout = new cLabeledComponentLayout(4, LABEL_BELOW, &host);
    layout->SetLabel(label);
    layout->SetComponent(component);
    // The geometry is set directly, so the placement can be checked without showing the host.
    layout->setGeometry(QRect(0, 0, 100, 200));
    QSize const lm = label->minimumSizeHint();
    // A label of 40 by 16 would be centred at x = 30 and end on the bottom edge with y = 184.
    EXPECT_EQ(label->geometry(), QRect((100 - lm.width()) / 2, 200 - lm.height(), lm.width(), lm.height()));
    EXPECT_EQ(component->y(), 0);
    // A plain QWidget without a layout has a size hint of -1, so the remaining height decides: 200
    // - 4 - 16 = 180 for that same label.
    EXPECT_EQ(component->height(), std::max(component->sizeHint().height(), 200 - 4 - lm.height()));
}

TEST_F(TextTest, ALabelTakesTheWidgetsPlaceWithTheCaptionAbove)
{
    QWidget host;
    host.resize(300, 300);
    auto* knob = new QWidget(&host);
    knob->setGeometry(40, 60, 50, 50);
    // The call puts a new labelled component between host and knob and returns only the caption,
    // so the component is reached through the knob's new parent.
    QWidget* caption = cUIUtility::Label(knob, "Gain", Style(15, &mWhite), QSize(56, 56));
    ASSERT_NE(caption, nullptr);
    auto* component = qobject_cast<cLabeledComponent*>(knob->parentWidget());
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->parentWidget(), &host);
    // The component takes over the knob's old position, while the knob grows from 50 to the 56
    // pixels asked for.
    EXPECT_EQ(component->pos(), QPoint(40, 60));
    EXPECT_EQ(knob->size(), QSize(56, 56));
    EXPECT_EQ(caption->parentWidget(), component);
    EXPECT_EQ(static_cast<cTextDisplay*>(caption)->GetText(), "Gain");
    component->resize(component->layout() ? component->layout()->minimumSize() : QSize(56, 80));
    host.show();
    // Lets the pending show and layout events run before the geometry is read.
    QCoreApplication::processEvents();
    // The caption sits above the widget, two pixels apart.
    EXPECT_LE(caption->geometry().bottom() + 2, knob->geometry().top());
    EXPECT_EQ(cUIUtility::Label(nullptr, "None", Style(15, &mWhite)), nullptr);
}

} // namespace test_text_display
