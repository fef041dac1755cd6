// Buttons, panels and tabs of the graphics factory: size and format of every image, key pixels
// of each look, the derived down and disabled buttons, the title bar, the tab corners, and the
// error trace with a null image for styles the painters do not know.
#include "LogCapture.h"
#include "PainterChecks.h"
#include "QtGUIComponents/BasicGraphicsFactory.h"

#include <gtest/gtest.h>

namespace test_button_panel_painters {

using namespace PainterChecks;
using F = cBasicGraphicsFactory;

namespace
{
// Premultiplied pixels of a and b agree within one step.
::testing::AssertionResult SamePremultiplied(QImage const& a, QImage const& b, QPoint offset = QPoint(0, 0))
{
    QImage const pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage const pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pa.height(); ++y)
        for (int x = 0; x < pa.width(); ++x)
        {
            QRgb const va = pa.pixel(x, y);
            QRgb const vb = pb.valid(x - offset.x(), y - offset.y()) ? pb.pixel(x - offset.x(), y - offset.y()) : 0;
            if (std::abs(qRed(va) - qRed(vb)) > 1 || std::abs(qGreen(va) - qGreen(vb)) > 1 ||
                std::abs(qBlue(va) - qBlue(vb)) > 1 || std::abs(qAlpha(va) - qAlpha(vb)) > 1)
                return ::testing::AssertionFailure() << "differs at (" << x << "," << y << ")";
        }
    return ::testing::AssertionSuccess();
}
} // namespace

// 100 x 40 buttons: corner radius 8; the gloss reaches half height and then stays #5affffff.
TEST(ButtonPainter, LooksByColourAndState)
{
    CheckCases({
        // Dark body (#0f1827 to #030407 at alpha 128) over opaque black, under the gloss.
        {"button_blue_off", &F::ButtonPixmap::GetPixmap, "BASIC_BLUE_RECT_BUTTON*OFF**UP*", {100, 40},
         {{50, 30, 0xff5c5c5f, 4}, {0, 0, 0x00000000, 0}}},
        // Lit body from #446cb3 (top left) to #223659 (bottom right), opaque.
        {"button_blue_on", &F::ButtonPixmap::GetPixmap, "BASIC_BLUE_RECT_BUTTON*ON**UP*", {100, 40},
         {{50, 30, 0xff7a8dae, 4}, {0, 0, 0x00000000, 0}}},
        {"button_red_on", &F::ButtonPixmap::GetPixmap, "BASIC_RED_RECT_BUTTON*ON**UP*", {100, 40},
         {{50, 30, 0xffd25a5a, 4}}},
        {"button_grey_on", &F::ButtonPixmap::GetPixmap, "BASIC_GREY_RECT_BUTTON*ON*", {100, 40},
         {{50, 30, 0xff979797, 4}}},
        {"button_yellow_off", &F::ButtonPixmap::GetPixmap, "BASIC_YELLOW_RECT_BUTTON*OFF*", {100, 40},
         {{50, 30, 0xff61605a, 4}}},
        {"button_green_on", &F::ButtonPixmap::GetPixmap, "BASIC_GREEN_RECT_BUTTON*ON*", {100, 40},
         {{50, 30, 0xff5ad25a, 4}}},
    });
}

TEST(ButtonPainter, OutlineIsBlackUnlessNoBorder)
{
    QImage const bordered = F::ButtonPixmap::GetPixmap({100, 40}, "BASIC_GREEN_RECT_BUTTON*ON*");
    QImage const plain = F::ButtonPixmap::GetPixmap({100, 40}, "BASIC_GREEN_RECT_BUTTON_NO_BORDER_*ON*");
    // The left edge at mid height: the black pen, or the green body gradient.
    QColor const b = bordered.pixelColor(0, 20);
    QColor const p = plain.pixelColor(0, 20);
    EXPECT_LT(b.green(), 100) << qPrintable(Describe(b));
    EXPECT_GT(p.green(), 150) << qPrintable(Describe(p));
    KeepForViewing(plain, "button_green_no_border");
}

TEST(ButtonPainter, DownIsTheUpImageShifted)
{
    QImage const up = F::ButtonPixmap::GetPixmap({100, 40}, "BASIC_RED_RECT_BUTTON*ON*");
    QImage const down = F::ButtonPixmap::GetPixmap({100, 40}, "BASIC_RED_RECT_BUTTON*ON**DOWN*");
    ASSERT_EQ(down.size(), QSize(100, 40));
    // 50 - 95/2 = 3 and 20 - 38/2 = 1.
    EXPECT_TRUE(SamePremultiplied(down, up, QPoint(3, 1)));
    EXPECT_TRUE(SamePremultiplied(F::CreateDownFromUp(up, 0.95f), down));
    KeepForViewing(down, "button_red_down");
}

TEST(ButtonPainter, DisabledIsGreyTintInTheButtonsShape)
{
    QImage const up = F::ButtonPixmap::GetPixmap({100, 40}, "BASIC_BLUE_RECT_BUTTON*ON*");
    QImage const disabled = F::ButtonPixmap::GetPixmap({100, 40}, "BASIC_BLUE_RECT_BUTTON*ON**DISABLED*");
    ASSERT_EQ(disabled.size(), QSize(100, 40));
    EXPECT_TRUE(PixelIs(disabled, 50, 30, Over(up.pixelColor(50, 30), Rgba(0xb4323232))));
    EXPECT_TRUE(PixelIs(disabled, 0, 0, Rgba(0)));
    // Both marks: the disabled look, then the down shift.
    QImage const both = F::ButtonPixmap::GetPixmap({100, 40}, "BASIC_BLUE_RECT_BUTTON*ON**DOWN**DISABLED*");
    EXPECT_TRUE(SamePremultiplied(both, disabled, QPoint(3, 1)));
    KeepForViewing(disabled, "button_blue_disabled");
}

TEST(ButtonPainter, ShapeWords)
{
    QColor const red(255, 0, 0);
    QImage const none = F::CreateBasicButtonPixmap({100, 40}, "PLAIN*ON*", red);
    ASSERT_EQ(none.size(), QSize(100, 40));
    EXPECT_TRUE(FullyTransparent(none));
    // (3, 3) lies inside the rounded rectangle's corner but outside the ellipse.
    QImage const rect = F::CreateBasicButtonPixmap({100, 40}, "X_RECT_*ON*", red);
    QImage const oval = F::CreateBasicButtonPixmap({100, 40}, "X_OVAL_*ON*", red);
    EXPECT_EQ(rect.pixelColor(3, 3).alpha(), 255);
    EXPECT_EQ(oval.pixelColor(3, 3).alpha(), 0);
    EXPECT_EQ(oval.pixelColor(50, 20).alpha(), 255);
}

TEST(ButtonPainter, UnknownStyleGivesTraceAndNullImage)
{
    cLogCapture log;
    QImage const image = F::ButtonPixmap::GetPixmap({100, 40}, "LATCHING_GREY_GREEN*ON**UP*");
    EXPECT_TRUE(image.isNull());
    EXPECT_EQ(log.ErrorCount("Unhandled Switch Style: LATCHING_GREY_GREEN*ON**UP*"), 1);
    // The derived looks of an unknown style are null too.
    EXPECT_TRUE(F::ButtonPixmap::GetPixmap({100, 40}, "NOPE*ON**DOWN*").isNull());
    EXPECT_TRUE(F::ButtonPixmap::GetPixmap({100, 40}, "NOPE*DISABLED*").isNull());
}

// 200 x 100 panels: radius 8 frame (1 pixel, #446cb3) round a #1e1e1e inside by default.
TEST(PanelPainter, BackgroundLooks)
{
    CheckCases({
        {"panel_list_popup", &F::Panel::GetPixmap, "PANEL_LIST_POPUP_PANEL", {200, 100},
         {{0, 50, 0xff446cb3, 2}, {199, 50, 0xff446cb3, 2}, {100, 0, 0xff446cb3, 2}, {100, 99, 0xff446cb3, 2},
          {1, 50, 0xff1e1e1e, 2}, {100, 50, 0xff1e1e1e, 0}, {0, 0, 0x00000000, 0}, {4, 4, 0xff1e1e1e, 2}}},
        {"panel_bar_group_colours", &F::Panel::GetPixmap, "PANEL_X|-BGCOLOUR:#ff0000--FGCOLOUR:#00ff00-|",
         {200, 100}, {{100, 50, 0xffff0000, 0}, {0, 50, 0xff00ff00, 2}}},
        {"panel_later_item_wins", &F::Panel::GetPixmap, "PANEL_X|-BGCOLOUR:#ff0000--BGCOLOUR:#0000ff-|",
         {200, 100}, {{100, 50, 0xff0000ff, 0}}},
        {"panel_items_outside_group", &F::Panel::GetPixmap, "PANEL_X -BGCOLOUR:#ff0000--FGCOLOUR:#00ff00-",
         {200, 100}, {{100, 50, 0xff1e1e1e, 0}, {0, 50, 0xff446cb3, 2}}},
        // A translucent inside shows the frame colour through it.
        {"panel_translucent_inside", &F::Panel::GetPixmap, "PANEL_X|-BGCOLOUR:#80ff0000-|", {200, 100},
         {{100, 50, 0xffa23659, 3}}},
        {"panel_main", &F::Panel::GetPixmap, "PANEL_MAIN", {200, 100},
         {{3, 3, 0x00000000, 0}, {100, 50, 0xff1e1e1e, 0}}},
        {"panel_tabbar_top", &F::Panel::GetPixmap, "PANEL_TABBAR_TOP", {200, 100},
         {{100, 10, 0x00000000, 0}, {100, 32, 0xff446cb3, 2}, {100, 33, 0xff1e1e1e, 2}}},
        // The right edge lies 32 pixels beyond the image: no right frame, no right corners.
        {"panel_tabbar_right", &F::Panel::GetPixmap, "PANEL_TABBAR_RIGHT", {200, 100},
         {{199, 50, 0xff1e1e1e, 0}, {199, 1, 0xff1e1e1e, 2}, {199, 0, 0xff446cb3, 2}}},
        {"panel_tabbar_left_bottom", &F::Panel::GetPixmap, "PANEL_TABBAR_LEFT_BOTTOM", {200, 100},
         {{10, 50, 0x00000000, 0}, {32, 50, 0xff446cb3, 2}, {100, 99, 0xff1e1e1e, 0}}},
        // A grey inside shades from black on the left to #bebebe on the right.
        {"panel_north", &F::Panel::GetPixmap, "PANEL_NORTH", {200, 100},
         {{1, 50, 0xff000000, 3}, {198, 50, 0xffbebebe, 3}}},
        {"panel_transparent", &F::Panel::GetPixmap, "PANEL_TRANSPARENT_MAIN", {200, 100},
         {{100, 50, 0x00000000, 0}, {0, 50, 0x00000000, 0}}},
    });
    // Title-bar corners on the frame itself: 3 at top-left and bottom-right, 10 elsewhere.
    QImage const titlebar = F::Panel::GetPixmap({200, 100}, "PANEL_TITLEBAR");
    EXPECT_EQ(titlebar.pixelColor(1, 1).alpha(), 255);
    EXPECT_EQ(titlebar.pixelColor(198, 1).alpha(), 0);
    EXPECT_EQ(titlebar.pixelColor(198, 98).alpha(), 255);
    EXPECT_EQ(titlebar.pixelColor(1, 98).alpha(), 0);
    KeepForViewing(titlebar, "panel_titlebar");
    EXPECT_TRUE(FullyTransparent(F::Panel::GetPixmap({200, 100}, "PANEL_TRANSPARENT")));
}

TEST(PanelPainter, TitleBarIsFortyPixelsOverTheTop)
{
    QImage const bar = F::CreatePanelTitleBar({120, 300}, "PANEL_TITLE");
    ASSERT_EQ(bar.size(), QSize(120, 40));
    EXPECT_EQ(bar.format(), QImage::Format_ARGB32);
    EXPECT_TRUE(PixelIs(bar, 60, 20, Rgba(0xff1e1e1e), 0));
    EXPECT_TRUE(PixelIs(bar, 60, 0, Rgba(0xff446cb3), 2));
    // Only the frame item counts in the title bar.
    QImage const coloured = F::CreatePanelTitleBar({120, 40}, "P|-BGCOLOUR:#ff0000--FGCOLOUR:#00ff00-|");
    EXPECT_TRUE(PixelIs(coloured, 60, 20, Rgba(0xff1e1e1e), 0));
    EXPECT_TRUE(PixelIs(coloured, 60, 0, Rgba(0xff00ff00), 2));

    // With "TITLE" the small top-left corner of the bar covers the panel's round corner; without,
    // that corner stays transparent. Below the bar the panel is unchanged.
    QImage const plain = F::Panel::GetPixmap({200, 100}, "PANEL_X");
    QImage const titled = F::Panel::GetPixmap({200, 100}, "PANEL_TITLE");
    EXPECT_EQ(plain.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(titled.pixelColor(1, 1).alpha(), 255);
    EXPECT_EQ(titled.pixelColor(1, 80), plain.pixelColor(1, 80));
    EXPECT_TRUE(PixelIs(titled, 100, 39, Rgba(0xff446cb3), 2));  // the bar's bottom frame row
    KeepForViewing(titled, "panel_title");

    // A panel lower than the bar shows the part that fits.
    QImage const low = F::Panel::GetPixmap({100, 20}, "PANEL_TITLE");
    ASSERT_EQ(low.size(), QSize(100, 20));
    EXPECT_TRUE(PixelIs(low, 50, 19, Rgba(0xff1e1e1e), 0));
}

// 60 x 30 tabs: radius 3 at top-left and bottom-right, 10 at top-right and bottom-left.
TEST(TabPainter, CornerFlagsAndFaces)
{
    std::vector<sPixel> const corners = {{1, 1, 0xff446cb3, 3}, {58, 1, 0x00000000, 0},
                                         {58, 28, 0xff446cb3, 3}, {1, 28, 0x00000000, 0}};
    std::vector<sPixel> active = corners;
    active.push_back({30, 15, 0xff446cb3, 0});
    std::vector<sPixel> inactive = {{58, 1, 0x00000000, 0}, {1, 28, 0x00000000, 0}, {30, 15, 0xff5a5a5a, 0},
                                    {30, 0, 0xff446cb3, 2}, {0, 15, 0xff446cb3, 2}};
    CheckCases({
        {"tab_active", &F::TabBackground::GetPixmap, "TAB_ACTIVE_", {60, 30}, active},
        {"tab_inactive", &F::TabBackground::GetPixmap, "TAB_INACTIVE_FREE", {60, 30}, inactive},
        // The shape runs 10 pixels below the image: the bottom corners are cut off, and the
        // inactive face darkens towards the bottom.
        {"tab_top_edge", &F::TabBackground::GetPixmap, "TAB_INACTIVE_TOP_EDGE", {60, 30},
         {{0, 29, 0xff1e1e1e, 2}, {59, 29, 0xff1e1e1e, 2}, {30, 29, 0xff1e1e1e, 2}, {30, 5, 0xff5a5a5a, 2},
          {0, 15, 0xff446cb3, 2}, {58, 1, 0x00000000, 0}}},
        // The shape starts 10 pixels above: top corners cut off, dark along the top.
        {"tab_bottom_edge", &F::TabBackground::GetPixmap, "TAB_INACTIVE_BOTTOM_EDGE", {60, 10},
         {{59, 5, 0xff446cb3, 2}, {30, 0, 0xff2f2f2f, 4}, {30, 5, 0xff5a5a5a, 2}, {1, 8, 0x00000000, 0}}},
        {"tab_active_edge", &F::TabBackground::GetPixmap, "TAB_ACTIVE_LEFT_EDGE", {60, 30},
         {{30, 29, 0xff446cb3, 0}, {0, 29, 0xff446cb3, 2}}},
    });
    // The blue dot is not drawn here; two edge words at once: the top edge wins.
    EXPECT_EQ(F::TabBackground::GetPixmap({60, 30}, "TAB_INACTIVE_BLUEDOT_FREE"),
              F::TabBackground::GetPixmap({60, 30}, "TAB_INACTIVE_FREE"));
    EXPECT_EQ(F::TabBackground::GetPixmap({60, 30}, "TAB_ACTIVE_TOP_EDGE_RIGHT_EDGE"),
              F::TabBackground::GetPixmap({60, 30}, "TAB_ACTIVE_TOP_EDGE"));
}

TEST(TabPainter, DisabledAndUnknownTabsGiveTraceAndNullImage)
{
    cLogCapture log;
    EXPECT_TRUE(F::TabBackground::GetPixmap({60, 30}, "TAB_DISABLED_").isNull());
    EXPECT_EQ(log.ErrorCount("Tab type not recognised! TAB_DISABLED_"), 1);
    EXPECT_TRUE(F::TabBackground::GetPixmap({60, 30}, "TAB_").isNull());
    EXPECT_EQ(log.Errors().size(), 2);
}

TEST(TabPainter, TabPaneIsABluePanel)
{
    CheckCases({
        {"tab_pane", &F::TabPane::GetPixmap, "PANE", {100, 60},
         {{50, 30, 0xff446cb3, 0}, {0, 30, 0x00000000, 0}, {1, 30, 0xff446cb3, 2}}},
        {"tab_pane_border", &F::TabPane::GetPixmap, "PANE_BORDER", {100, 60}, {{0, 30, 0xff446cb3, 2}}},
        {"tab_pane_frame_colour", &F::TabPane::GetPixmap, "PANE|-FGCOLOUR:#00ff00-|", {100, 60},
         {{0, 30, 0xff00ff00, 2}, {50, 30, 0xff446cb3, 0}}},
        {"tab_pane_main", &F::TabPane::GetPixmap, "PANE_MAIN", {100, 60}, {{3, 3, 0x00000000, 0}}},
    });
}

TEST(ButtonPanelTabPainters, EmptyAndNegativeSizesGiveNullImages)
{
    cLogCapture log;
    for (QSize size : {QSize(0, 10), QSize(10, 0), QSize(-1, -1)})
    {
        SCOPED_TRACE(size.width());
        EXPECT_TRUE(F::ButtonPixmap::GetPixmap(size, "BASIC_RED_RECT_BUTTON*ON*").isNull());
        EXPECT_TRUE(F::ButtonPixmap::GetPixmap(size, "BASIC_RED_RECT_BUTTON*ON**DOWN*").isNull());
        EXPECT_TRUE(F::ButtonPixmap::GetPixmap(size, "BASIC_RED_RECT_BUTTON*DISABLED*").isNull());
        EXPECT_TRUE(F::Panel::GetPixmap(size, "PANEL_TITLE").isNull());
        EXPECT_TRUE(F::TabBackground::GetPixmap(size, "TAB_ACTIVE_").isNull());
        EXPECT_TRUE(F::TabPane::GetPixmap(size, "PANE").isNull());
    }
    EXPECT_TRUE(log.Errors().isEmpty());
}

}  // namespace test_button_panel_painters
