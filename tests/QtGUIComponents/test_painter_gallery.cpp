// Leaves a PNG of every family the image provider serves, at page sizes, in the build tree's
// painter-images/ folder (not part of the sources) so that a person can look at them.
#include "QtGUIComponents/Widgets/QMLFactoryImageProvider.h"

#include "PainterChecks.h"

#include <QDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace test_painter_gallery {

// Requests an image for each row of a table of style texts from one cQMLFactoryImageProvider, at
// the size that row gives, and hands the result to PainterChecks::KeepForViewing. Pixels are not
// compared with a reference: a null image is printed and skipped, and the test passes as soon as
// one image was handed over. Fonts come first, then the folder, then the loop, and the folder's
// full path is printed at the end so that a person can find the pictures.
TEST(PainterGallery, WritesOneImagePerFamily)
{
    // Must run before the first requestImage(), because painters that draw text need the fonts in
    // place.
    PainterChecks::InitFonts();
    struct
    {
        // Has three uses: the text the provider gets, the tail of the kept image's name and the
        // name printed when no image comes back. A new row should differ from the others, or two
        // images would be kept under one name.
        char const* mStyle;
        // Width first, then height: {14, 204} asks for a narrow upright meter and {300, 40} for a
        // wide flat bar.
        QSize mSize;
    } const families[] = {
        {"ICON_SETTINGS", {24, 24}},
        {"CELL", {60, 24}},
        {"CELL_STEREO", {60, 24}},
        {"CELL_INACTIVE", {60, 24}},
        {"SLIDER", {40, 20}},
        {"METER_BORDERED_BACKGROUND", {14, 204}},
        {"GEQ_RTA", {8, 120}},
        {"GEQ_RTA PEAK", {8, 120}},
        {"TINY_METER Min:**-28159** Max:**7168**_ACTIVE", {4, 60}},
        {"PEAK_HOLD_METER Min:**-28159** Max:**7168**_ACTIVE", {10, 200}},
        {"PEAK_HOLD_PEAK_BAND_METER Min:**-28159** Max:**7168**_ACTIVE", {10, 200}},
        {"METER_STYLE_DEFAULT Min:**-28159** Max:**7168**_ACTIVE", {12, 200}},
        {"METER_STYLE_DEFAULT NUMERICAL_SCALE Min:**-28159** Max:**7168**_ACTIVE", {16, 200}},
        {"METER_STYLE_DEFAULT Min:**-28159** Max:**7168**_INACTIVE", {12, 200}},
        {"SQUARE_THREE_COLOUR_METER TINY_METER Min:**-28159** Max:**7168**", {8, 200}},
        {"GR_METER NUMERICAL_SCALE Min:**-5120** Max:**0**", {16, 200}},
        {"GREY_GR_METER NUMERICAL_SCALE Min:**-5120** Max:**0**", {16, 200}},
        {"HISTOGRAM NUMERICAL_SCALE Min:**-10752** Max:**4608**", {120, 200}},
        {"GREY_HISTOGRAM NUMERICAL_SCALE Min:**-10752** Max:**4608**", {120, 200}},
        {"METER_STEREO_STYLE_DEFAULT NUMERICAL_SCALE Min:**-28159** Max:**7168**", {8, 200}},
        {"METER_STEREO_STYLE_DEFAULT NUMERICAL_SCALE RIGHT Min:**-28159** Max:**7168**", {8, 200}},
        {"METER_SCALE Min:**-28159** Max:**7168**", {30, 200}},
        {"METER_SCALE LEFT Min:**-28159** Max:**7168**", {30, 200}},
        {"BUTTON_BASIC_GREY_RECT_BUTTON*OFF**UP*", {80, 40}},
        {"BUTTON_BASIC_GREEN_RECT_BUTTON*ON**UP*", {80, 40}},
        {"BUTTON_BASIC_RED_RECT_BUTTON*ON**DOWN*", {80, 40}},
        {"BUTTON_BASIC_BLUE_RECT_BUTTON*DISABLED*", {80, 40}},
        {"BUTTON_BASIC_YELLOW_RECT_BUTTON_OVAL_*ON**UP*", {80, 40}},
        {"TAB_ACTIVE_TOP", {120, 36}},
        {"TAB_INACTIVE_TOP", {120, 36}},
        {"TAB_DISABLED_TOP", {120, 36}},
        {"TAB_ACTIVE_LEFT_EDGE", {120, 36}},
        {"ROTARY_DIAL*DEFAULT", {64, 64}},
        {"ROTARY*GLOW*BLUE*OFF*", {64, 64}},
        {"ROTARY*GLOW*RED*ON*", {64, 64}},
        {"ROTARY*GLOW*YELLOW*DISABLED*", {64, 64}},
        {"VALUE_ACTIVE", {90, 30}},
        {"VALUE_INACTIVE", {90, 30}},
        {"VALUE_DISABLED", {90, 30}},
        {"PANEL_MAIN", {300, 200}},
        {"PANEL_TITLEBAR", {300, 40}},
        {"PANEL_TRANSPARENT |-BGCOLOUR:#204060-|", {300, 200}},
        {"PAN_ACTIVE", {90, 30}},
        {"PAN_INACTIVE", {90, 30}},
        {"LIST_SELECTION_HANDLE", {30, 30}},
        {"LIST_SELECTION", {160, 30}},
        {"LIST_ITEM", {160, 30}},
        {"LIST_ITEM_SELECTED", {160, 30}},
        {"LIST_BOX_BACKGROUND_DEFAULT", {160, 200}},
        {"FADER_STYLE_DEFAULT KNOB", {40, 70}},
        {"FADER_STYLE_DEFAULT BACKGROUND", {40, 300}},
        {"FADER_STYLE_EDITOR_FADER SCALE BACKGROUND **1.0** **10**", {40, 300}},
        {"EDITOR_ARROW_UP_ENABLED", {20, 20}},
        {"GLOW_EFFECT_ROTARY", {80, 80}},
        {"GLOW_EFFECT_PAN", {100, 40}},
        {"LED GREEN*ON*", {16, 16}},
        {"LED YELLOW*OFF*", {16, 16}},
        {"RADIO_BUTTON *ON*", {24, 24}},
        {"RADIO_BUTTON *OFF*", {24, 24}},
        {"PROGRESS_BAR_BACKGROUND", {200, 16}},
        {"PROGRESS_BAR", {200, 16}},
        {"PAGER_DOT", {12, 12}},
        {"PAGER_DOT OFF", {12, 12}},
        {"NO_SUCH_FAMILY", {30, 20}},
    };
    cQMLFactoryImageProvider provider;
    // The path is relative, so the folder appears under the directory the test is started from.
    // mkpath() also succeeds when the folder is already there, so repeated runs work.
    QDir().mkpath(QStringLiteral("painter-images"));
    int written = 0;
    for (auto const& f : families)
    {
        // requestImage() takes a pointer through which it can report a size; the value is not
        // looked at here.
        QSize reported;
        QImage const image = provider.requestImage(QLatin1String(f.mStyle), &reported, f.mSize);
        // A null image does not fail the test, so one family without a picture does not keep the
        // rest of the table from being written.
        if (image.isNull())
        {
            std::printf("no image for %s\n", f.mStyle);
            continue;
        }
        // The row for CELL is kept as "provider_CELL". The style goes into the name as it stands,
        // with its spaces, stars and colons.
        PainterChecks::KeepForViewing(image, QStringLiteral("provider_%1").arg(QLatin1String(f.mStyle)));
        ++written;
    }
    // Prints the absolute path because the relative one means little without knowing the working
    // directory.
    std::printf("painter images: %s\n", qPrintable(QDir(QStringLiteral("painter-images")).absolutePath()));
    // Fails only if every row gave a null image; the printed lines tell which single families gave
    // none.
    EXPECT_GT(written, 0);
}

}  // namespace test_painter_gallery
