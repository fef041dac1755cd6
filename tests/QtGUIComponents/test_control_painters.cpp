// The small-control painters of the graphics factory (value and pan boxes, list selection,
// fader knob, slot and background, calendar and grid cells, list boxes, rotaries, LEDs, radio
// buttons, progress bars, dots, arrows, glows, icons): size and format, transparent ground,
// key pixels of each state and colour word, error traces, and no arithmetic fault at tiny sizes.
#include "LogCapture.h"
#include "PainterChecks.h"
#include "QtGUIComponents/BasicGraphicsFactory.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace test_control_painters {

using namespace PainterChecks;
using F = cBasicGraphicsFactory;

namespace
{
QColor C(QRgb argb) { return QColor::fromRgba(argb); }
QColor const NONE = C(0x00000000);

class ControlPainters : public ::testing::Test
{
protected:
    void SetUp() override { InitFonts(); }
};

QColor const ORANGE = C(0xffffa500);
QColor const HALF_BLACK = C(0x80000000);
} // namespace

// 80 x 30 boxes. Row 0 lies under the 1.5-pixel border; the shade is black at alpha 128 below 60%.
TEST_F(ControlPainters, ValueAndPanBoxStates)
{
    CheckCases({
        {"value_active", &F::ValueWidgetBase::GetPixmap, "VALUE_ACTIVE", {80, 30},
         {{40, 0, ORANGE, 2}, {40, 26, Over(ORANGE, HALF_BLACK), 3}, {0, 0, NONE, 0}}},
        // "INACTIVE" is tested before "ACTIVE": grey border, dark base, never orange.
        {"value_inactive", &F::ValueWidgetBase::GetPixmap, "VALUE_INACTIVE", {80, 30},
         {{40, 0, C(0xffbdbdbd), 2}, {40, 26, Over(C(0xff1e1e1e), HALF_BLACK), 3}}},
        {"value_disabled", &F::ValueWidgetBase::GetPixmap, "VALUE_DISABLED", {80, 30},
         {{40, 0, C(0xffbdbdbd), 2}, {40, 26, Over(HALF_BLACK, QColor(0x46, 0x46, 0x46, 190)), 3}}},
        // No state word: black outline, shade only.
        {"value_plain", &F::ValueWidgetBase::GetPixmap, "VALUE_", {80, 30},
         {{40, 0, C(0xff000000), 2}, {40, 26, HALF_BLACK, 3}}},
        // White centre lines over the shaded box; the labels are not checked.
        {"pan_active", &F::PanWidgetBase::GetPixmap, "PAN_ACTIVE", {80, 30},
         {{40, 25, C(0xffffffff), 2}, {20, 25, Over(ORANGE, HALF_BLACK), 3}, {0, 0, NONE, 0}}},
        {"pan_inactive", &F::PanWidgetBase::GetPixmap, "PAN_INACTIVE", {80, 30},
         {{40, 25, C(0xffffffff), 2}, {40, 0, C(0xffbdbdbd), 2}}},
    });
    // The horizontal centre line is dotted: row 15 holds white and non-white pixels.
    QImage const pan = F::PanWidgetBase::GetPixmap({80, 30}, "PAN_INACTIVE");
    int white = 0;
    for (int x = 15; x < 35; ++x)
        white += pan.pixelColor(x, 15).red() > 200 ? 1 : 0;
    EXPECT_GT(white, 3);
    EXPECT_LT(white, 17);
    // A box too narrow for its labels is still drawn.
    EXPECT_EQ(F::PanWidgetBase::GetPixmap({8, 20}, "PAN_ACTIVE").size(), QSize(8, 20));
}

TEST_F(ControlPainters, ListSelectionFaderAndCalendar)
{
    CheckCases({
        {"list_selection", &F::ListSelectionWidgetBase::GetPixmap, "LIST_SELECTION", {100, 20},
         {{50, 10, C(0xff1e1e1e), 0}, {99, 10, NONE, 0}, {50, 19, NONE, 0}}},
        // The handle the control asks for is a green ring on a transparent ground.
        {"list_handle", &F::ListSelectionWidgetHandle::GetPixmap, "LIST_SELECTION_HANDLE*DISABLED", {24, 24},
         {{11, 11, NONE, 0}, {11, 1, C(0xff8cc540), 3}, {23, 23, NONE, 0}}},
        {"list_handle_inactive", &F::ListSelectionWidgetHandle::GetPixmap, "LIST_SELECTION_HANDLE INACTIVE",
         {24, 24}, {{11, 11, C(0xffbeae78), 4}}},
        // Index line across the middle, black body, #666666 frame, transparent corners.
        {"fader_knob", &F::FaderKnob::GetPixmap, "FADER_STYLE_DEFAULT KNOB", {20, 40},
         {{10, 19, C(0xffffffff), 1}, {10, 20, C(0xffffffff), 1}, {10, 10, C(0xff000000), 1},
          {10, 0, C(0xff666666), 2}, {0, 0, NONE, 0}}},
        {"fader_slot", &F::FaderSlot::GetPixmap, "FADER_STYLE_DEFAULT", {20, 100},
         {{10, 50, C(0xffaa6e00), 3}, {2, 50, NONE, 0}}},
        {"fader_slot_inactive", &F::FaderSlot::GetPixmap, "FADER_STYLE_DEFAULT INACTIVE", {20, 100},
         {{10, 50, C(0xff000000), 0}}},
        // The words are tested in order: disabled before selected. Half the 2-pixel border
        // falls outside the image.
        {"calendar_disabled", &F::CalendarCell::GetPixmap, "DISABLED SELECTED", {30, 30},
         {{0, 15, C(0xffbdbdbd), 2}, {15, 15, NONE, 0}, {1, 15, NONE, 0}}},
        {"calendar_enabled", &F::CalendarCell::GetPixmap, "ENABLED", {30, 30},
         {{0, 15, C(0xffbdbdbd), 2}, {15, 15, C(0xff5a5a5a), 0}}},
        {"calendar_selected", &F::CalendarCell::GetPixmap, "SELECTED", {30, 30},
         {{0, 15, C(0xff4ecdc4), 2}, {15, 15, C(0xff00aeef), 0}}},
        {"calendar_plain", &F::CalendarCell::GetPixmap, "", {30, 30}, {{15, 15, NONE, 0}}},
    });
    EXPECT_EQ(F::ListSelectionWidgetBase::GetPixmap({100, 20}, "LIST_SELECTION*DISABLED"),
              F::ListSelectionWidgetBase::GetPixmap({100, 20}, "LIST_SELECTION"));
}

// 60 x 40 knobs: the 40-pixel circle starts at x = 10; its outer 2 pixels are the ring.
TEST_F(ControlPainters, RotaryColoursAndRing)
{
    QColor const ring = C(0xff1e1e1e);
    CheckCases({
        {"rotary_grey_off", &F::Rotary::GetPixmap, "ROTARY*GLOW*GREY*OFF*", {60, 40},
         {{30, 20, C(0xff5a5a5a), 0}, {11, 20, ring, 2}, {9, 20, NONE, 0}, {50, 20, NONE, 0}, {10, 0, NONE, 0}}},
        {"rotary_grey_on", &F::Rotary::GetPixmap, "ROTARY*GLOW*GREY*ON*", {60, 40},
         {{30, 20, C(0xff5a5a5a), 0}, {11, 20, ORANGE, 2}}},
        {"rotary_disabled_on", &F::Rotary::GetPixmap, "ROTARY*GLOW*RED*DISABLED**ON*", {60, 40},
         {{30, 20, C(0xff1e1e1e), 0}, {11, 20, ORANGE, 2}}},
        {"rotary_disabled", &F::Rotary::GetPixmap, "ROTARY*GLOW*RED*DISABLED*", {60, 40},
         {{30, 20, C(0xff1e1e1e), 0}, {11, 20, C(0xff000000), 2}}},
        {"rotary_yellow", &F::Rotary::GetPixmap, "ROTARY*GLOW*YELLOW*OFF*", {60, 40}, {{30, 20, C(0xfffff200), 0}}},
        {"rotary_red", &F::Rotary::GetPixmap, "ROTARY*GLOW*RED*OFF*", {60, 40}, {{30, 20, C(0xffff0000), 0}}},
        {"rotary_blue", &F::Rotary::GetPixmap, "ROTARY*GLOW*BLUE*OFF*", {60, 40}, {{30, 20, C(0xff446cb3), 0}}},
        {"rotary_green", &F::Rotary::GetPixmap, "ROTARY*GLOW*GREEN*OFF*", {60, 40}, {{30, 20, C(0xff00ff00), 0}}},
        // Taller than wide: the circle is centred vertically.
        {"rotary_tall", &F::Rotary::GetPixmap, "ROTARY*GLOW*GREY*OFF*", {40, 60},
         {{20, 9, NONE, 0}, {20, 11, ring, 2}, {20, 30, C(0xff5a5a5a), 0}}},
        // The pointer: 2 pixels wide down from the top of the inner circle to 0.35 of the height.
        {"rotary_dial", &F::RotaryDial::GetPixmap, "ROTARY_DIAL*DEFAULT", {40, 40},
         {{19, 10, C(0xff000000), 0}, {20, 10, C(0xff000000), 0}, {19, 1, NONE, 0}, {19, 20, NONE, 0},
          {10, 10, NONE, 0}}},
    });
}

// 20 x 20 discs (18 across from (1, 1)). At (15, 4) the light from the lower left is past its
// radius, so white at alpha 50 lies over the disc colour.
TEST_F(ControlPainters, LedAndRadioButtonColours)
{
    QColor const far = C(0x32ffffff);
    CheckCases({
        {"led_red_on", &F::LED::GetPixmap, "LED RED*ON*", {20, 20}, {{15, 4, Over(C(0xffce444f), far), 3}, {0, 0, NONE, 0}}},
        {"led_red_off", &F::LED::GetPixmap, "LED RED*OFF*", {20, 20}, {{15, 4, Over(C(0x7f672227), far), 3}}},
        // #7dba5d darkened by 200 with its alpha halved.
        {"led_green_off", &F::LED::GetPixmap, "LED GREEN*OFF*", {20, 20}, {{15, 4, Over(C(0x7f3f5d2e), far), 3}}},
        {"led_green_on", &F::LED::GetPixmap, "LED GREEN*ON*", {20, 20}, {{15, 4, Over(C(0xff7dba5d), far), 3}}},
        {"led_yellow_on", &F::LED::GetPixmap, "LED YELLOW*ON*", {20, 20}, {{15, 4, Over(C(0xffd3ab53), far), 3}}},
        {"radio_on", &F::RadioButton::GetPixmap, "RADIO_BUTTON *ON*", {20, 20}, {{15, 4, Over(C(0xff00aeef), far), 3}}},
        {"radio_off", &F::RadioButton::GetPixmap, "RADIO_BUTTON *OFF*", {20, 20}, {{15, 4, Over(C(0x7f8d8f90), far), 3}}},
    });
}

TEST_F(ControlPainters, ListBoxesBarsDotsAndArrows)
{
    QColor const light = C(0xffd1d3d4);
    CheckCases({
        {"listbox_background", &F::ListboxBackground::GetPixmap, "LIST_BOX_BACKGROUND_DEFAULT", {100, 40},
         {{50, 20, C(0xff5a5a5a), 0}, {50, 0, C(0xff000000), 2}, {0, 0, NONE, 0}}},
        {"listbox_item", &F::ListboxItemBackground::GetPixmap, "LIST_ITEM_SELECTED", {100, 40},
         {{50, 3, C(0xffbdbdbd), 3}, {0, 0, NONE, 0}}},
        {"listbox_overlay_inactive", &F::ListboxItemOverlay::GetPixmap, "INACTIVE", {100, 40},
         {{50, 20, C(0x64ffffff), 2}, {0, 0, NONE, 0}}},
        {"listbox_overlay_active", &F::ListboxItemOverlay::GetPixmap, "ACTIVE", {100, 40},
         {{50, 20, QColor(0xff, 0xa5, 0x00, 128), 2}}},
        {"listbox_overlay_highlighted", &F::ListboxItemOverlay::GetPixmap, "HIGHLIGHTED", {100, 40},
         {{50, 20, C(0x64ffffff), 2}}},
        // Green on the left half, grey on the right, the dark groove between.
        {"listbox_groove", &F::ListboxSliderGroove::GetPixmap, "", {12, 100},
         {{0, 50, C(0xff8cc540), 3}, {11, 50, C(0xff5a5a5a), 3}, {6, 50, C(0xff1e1e1e), 0}}},
        {"progress_background", &F::ProgressBarBackground::GetPixmap, "PROGRESS_BAR_BACKGROUND", {20, 10},
         {{0, 0, C(0xff1d1d1d), 0}, {19, 9, C(0xff1d1d1d), 0}}},
        {"progress_bar", &F::ProgressBar::GetPixmap, "PROGRESS_BAR", {20, 10},
         {{2, 2, light, 0}, {17, 7, light, 0}, {1, 1, NONE, 0}, {18, 8, NONE, 0}}},
        // Through the provider the dot's style is the key, which never begins with "OFF".
        {"pager_dot", &F::FlickablePagerDot::GetPixmap, "PAGER_DOT_OFF", {10, 10}, {{5, 5, light, 0}, {0, 0, NONE, 0}}},
        {"pager_dot_off", &F::FlickablePagerDot::GetPixmap, "OFF", {10, 10}, {{5, 5, C(0xff68696a), 2}}},
        {"page_background", &F::PageControlBackground::GetPixmap, "", {10, 10}, {{5, 5, C(0xff000000), 0}}},
        {"page_pip_off", &F::PageControlPip::GetPixmap, "OFF", {10, 10}, {{5, 5, C(0xff5a5a5a), 0}, {0, 0, NONE, 0}}},
        {"page_pip", &F::PageControlPip::GetPixmap, "ON", {10, 10}, {{5, 5, C(0xffbdbdbd), 0}}},
        // Apex up, filled / outline only / apex down.
        {"arrow_up_enabled", &F::EditorArrow::GetPixmap, "EDITOR_ARROW_UP_ENABLED", {20, 20},
         {{10, 14, C(0xff28aae1), 0}, {3, 3, NONE, 0}}},
        {"arrow_up", &F::EditorArrow::GetPixmap, "EDITOR_ARROW_UP", {20, 20}, {{10, 14, NONE, 0}}},
        {"arrow_down_enabled", &F::EditorArrow::GetPixmap, "EDITOR_ARROW_ENABLED", {20, 20},
         {{10, 5, C(0xff28aae1), 0}, {3, 3, C(0xff28aae1), 0}, {3, 16, NONE, 0}}},
    });
    // The stop-less gradients run from black to white.
    QImage const slider = F::ListboxSlider::GetPixmap({40, 20}, "SLIDER");
    EXPECT_GT(slider.pixelColor(20, 17).red(), slider.pixelColor(20, 3).red() + 100);
    QImage const item = F::ListboxItemBackground::GetPixmap({100, 40}, "LIST_ITEM");
    EXPECT_GT(item.pixelColor(90, 20).red(), item.pixelColor(10, 20).red() + 100);
    // A 4 x 4 progress bar has nothing to fill.
    EXPECT_TRUE(FullyTransparent(F::ProgressBar::GetPixmap({4, 4}, "PROGRESS_BAR")));
}

TEST_F(ControlPainters, GlowsCellsAndIcons)
{
    CheckCases({
        // Alpha 175 inside the focal circle (radius 30), none beyond the outer one (radius 50).
        {"glow_rotary", &F::SelectionGlow::GetPixmap, "GLOW_EFFECT_ROTARY", {100, 100},
         {{50, 50, QColor(0xf7, 0xad, 0x34, 175), 3}, {0, 0, NONE, 0}, {50, 30, QColor(0xf7, 0xad, 0x34, 175), 3}}},
        {"cell", &F::Cell::GetPixmap, "CELL", {40, 30}, {{20, 15, C(0xffbdbdbd), 0}, {0, 0, NONE, 0}}},
        {"cell_inactive", &F::Cell::GetPixmap, "CELL INACTIVE", {40, 30}, {{20, 15, C(0xff252525), 0}}},
        {"cell_stereo_inactive", &F::Cell::GetPixmap, "CELL_STEREO INACTIVE", {40, 30}, {{20, 2, C(0xff252525), 0}}},
    });
    QImage const glow = F::SelectionGlow::GetPixmap({100, 100}, "GLOW_EFFECT_ROTARY");
    int const midAlpha = glow.pixelColor(50, 5).alpha();  // 44.5 from the centre
    EXPECT_GT(midAlpha, 10);
    EXPECT_LT(midAlpha, 55);
    // The pan glow is the resource image centred in the requested size, or nothing without it
    // (this test program carries no resources).
    QImage const pan = F::SelectionGlow::GetPixmap({120, 60}, "GLOW_EFFECT_PAN");
    ASSERT_EQ(pan.size(), QSize(120, 60));
    QImage const artwork(QStringLiteral(":/Buttons/PanGlow.png"));
    if (artwork.isNull())
        EXPECT_TRUE(FullyTransparent(pan));
    else
        EXPECT_EQ(pan.pixelColor(60, 30 - artwork.height() / 2 + 5), artwork.pixelColor(50, 5));
    // The letters of a stereo cell are drawn (which pixels is the font's business).
    EXPECT_NE(F::Cell::GetPixmap({40, 30}, "CELL_STEREO INACTIVE"), F::Cell::GetPixmap({40, 30}, "CELL INACTIVE"));
    for (char const* key : {"ICON_X", "FX_BUTTON_LOGO_OFF", "COPY_INDICATOR_ICON", "WHITE_LOCK"})
    {
        QImage const icon = F::Icon::GetPixmap({16, 16}, key);
        ASSERT_EQ(icon.size(), QSize(16, 16));
        EXPECT_EQ(icon.format(), QImage::Format_ARGB32);
        EXPECT_TRUE(FullyTransparent(icon));
    }
    EXPECT_TRUE(FullyTransparent(F::TabBar::GetPixmap({30, 10}, "")));
}

TEST_F(ControlPainters, FaderBackgroundAndEditorScale)
{
    QImage const plain = F::FaderBackground::GetPixmap({30, 200}, "FADER_STYLE_DEFAULT BACKGROUND");
    ASSERT_EQ(plain.size(), QSize(30, 200));
    EXPECT_EQ(plain.format(), QImage::Format_ARGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(plain.pixel(x, y), 0xff000000u) << x << "," << y;
    // "SCALE" without the editor style draws no scale either.
    EXPECT_EQ(F::FaderBackground::GetPixmap({30, 200}, "FADER_STYLE_DEFAULT SCALE BACKGROUND"), plain);

    // Scale factor 2, track inset 1: the track is 700 high and the rows fall on whole pixels
    // (y = 0.5 + n * 100).
    QImage const scale =
        F::FaderBackground::GetPixmap({160, 701}, "FADER_STYLE_EDITOR_FADER SCALE**2**x**1** BACKGROUND");
    KeepForViewing(scale, "fader_editor_scale");
    QFont font = cFontManager::Instance()->mScaledFonts[28].mFont;
    font.setPixelSize(64);
    QFontMetrics const m(font);
    auto width = [&](char const* t) { return m.horizontalAdvance(QString::fromLatin1(t)); };
    double const k = 2;
    struct sTick
    {
        int row;
        double from;
        double to;
    };
    sTick const ticks[] = {
        {0, width("10") + 5 * k, 55 * k},
        {100, (width("0") + width("10")) / 2 + 5 * k, 55 * k},
        {300, width("-20") + 5 * k, 55 * k},
        {500, width("-40") + 5 * k, 55 * k},
        {200, width("-40") + 12 * k, 48 * k},
        {400, width("-40") + 12 * k, 48 * k},
        {600, width("-40") + 12 * k, 48 * k},
    };
    for (sTick const& t : ticks)
    {
        int const x = static_cast<int>((t.from + t.to) / 2);
        EXPECT_GT(scale.pixelColor(x, t.row).red(), 200) << "tick row " << t.row << " x " << x;
    }
    // Nothing but black right of the ticks, and the image stays opaque.
    for (int y = 0; y < 701; ++y)
    {
        ASSERT_EQ(scale.pixel(159, y), 0xff000000u) << y;
        ASSERT_EQ(qAlpha(scale.pixel(80, y)), 255) << y;
    }
    // Fields that are no numbers read as 0: pixel size 10 and no inset, still drawn.
    EXPECT_EQ(F::FaderBackground::GetPixmap({30, 100}, "FADER_STYLE_EDITOR_FADER SCALE**a**b**c**").size(),
              QSize(30, 100));
}

TEST_F(ControlPainters, UnknownStylesGiveTraceAndNullImage)
{
    cLogCapture log;
    EXPECT_TRUE(F::ListboxItemOverlay::GetPixmap({100, 40}, "SOMETHING").isNull());
    EXPECT_EQ(log.ErrorCount("Unhandled GraphicsType: SOMETHING"), 1);
    EXPECT_TRUE(F::SelectionGlow::GetPixmap({40, 40}, "GLOW_EFFECT_X").isNull());
    EXPECT_EQ(log.ErrorCount("Unkown style \"GLOW_EFFECT_X\""), 1);
    EXPECT_TRUE(F::FaderSlot::GetPixmap({20, 100}, "FADER_STYLE_OTHER").isNull());
    EXPECT_EQ(log.ErrorCount("Unhandled Fader Style: FADER_STYLE_OTHER"), 1);
    EXPECT_EQ(log.Errors().size(), 3);
}

// Images too small for their geometry (radii and insets larger than the image, a glow of
// radius 0, a disc of size 0) and sizes with an empty or negative side: no arithmetic fault,
// no trace; an empty or negative side gives a null image.
TEST_F(ControlPainters, TinyEmptyAndNegativeSizes)
{
    struct sEntry
    {
        char const* name;
        tPainter painter;
        char const* style;
    };
    sEntry const all[] = {
        {"value", &F::ValueWidgetBase::GetPixmap, "VALUE_ACTIVE"},
        {"pan", &F::PanWidgetBase::GetPixmap, "PAN_ACTIVE"},
        {"list", &F::ListSelectionWidgetBase::GetPixmap, "LIST_SELECTION"},
        {"handle", &F::ListSelectionWidgetHandle::GetPixmap, "LIST_SELECTION_HANDLE INACTIVE"},
        {"knob", &F::FaderKnob::GetPixmap, "FADER_STYLE_DEFAULT KNOB"},
        {"slot", &F::FaderSlot::GetPixmap, "FADER_STYLE_DEFAULT"},
        {"calendar", &F::CalendarCell::GetPixmap, "SELECTED"},
        {"icon", &F::Icon::GetPixmap, "ICON"},
        {"cell", &F::Cell::GetPixmap, "CELL_STEREO"},
        {"slider", &F::ListboxSlider::GetPixmap, "SLIDER"},
        {"groove", &F::ListboxSliderGroove::GetPixmap, ""},
        {"item", &F::ListboxItemBackground::GetPixmap, "LIST_ITEM"},
        {"overlay", &F::ListboxItemOverlay::GetPixmap, "ACTIVE"},
        {"listbox", &F::ListboxBackground::GetPixmap, "LIST_BOX_BACKGROUND"},
        {"dial", &F::RotaryDial::GetPixmap, "ROTARY_DIAL*DEFAULT"},
        {"rotary", &F::Rotary::GetPixmap, "ROTARY*GLOW*GREY*ON*"},
        {"fader", &F::FaderBackground::GetPixmap, "FADER_STYLE_EDITOR_FADER SCALE**1**x**0**"},
        {"arrow", &F::EditorArrow::GetPixmap, "EDITOR_ARROW_UP_ENABLED"},
        {"glow", &F::SelectionGlow::GetPixmap, "GLOW_EFFECT_ROTARY"},
        {"led", &F::LED::GetPixmap, "LED *ON*"},
        {"radio", &F::RadioButton::GetPixmap, "RADIO_BUTTON"},
        {"progress_bg", &F::ProgressBarBackground::GetPixmap, "PROGRESS_BAR_BACKGROUND"},
        {"progress", &F::ProgressBar::GetPixmap, "PROGRESS_BAR"},
        {"dot", &F::FlickablePagerDot::GetPixmap, "PAGER_DOT"},
        {"page_bg", &F::PageControlBackground::GetPixmap, ""},
        {"pip", &F::PageControlPip::GetPixmap, "OFF"},
        {"tabbar", &F::TabBar::GetPixmap, ""},
    };
    cLogCapture log;
    for (sEntry const& e : all)
    {
        SCOPED_TRACE(e.name);
        for (QSize size : {QSize(1, 1), QSize(2, 2), QSize(1, 40), QSize(40, 1)})
            EXPECT_EQ(e.painter(size, QString::fromLatin1(e.style)).size(), size);
        for (QSize size : {QSize(0, 10), QSize(10, 0), QSize(-1, -1)})
            EXPECT_TRUE(e.painter(size, QString::fromLatin1(e.style)).isNull());
    }
    EXPECT_TRUE(log.Errors().isEmpty()) << qPrintable(log.Errors().join('\n'));
}

}  // namespace test_control_painters
