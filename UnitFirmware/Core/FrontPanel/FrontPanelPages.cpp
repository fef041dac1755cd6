/*
 * Converts level and meter words to bar heights and draws the parts that several pages share. The
 * bar functions build a small image and send just their own strip to the panel, so they can
 * refresh a bar without redrawing the page. The browsing functions draw into the caller's image
 * instead, and the caller sends it.
 */
#include "UnitFirmware/Core/FrontPanel/FrontPanelPages.h"

#include "UnitFirmware/Core/FrontPanel/FrontPanel.h"

#include "TWNet/Core/TWNetMessage.h"

#include <algorithm>

namespace nFrontPanelPages {

int LevelPixels(UWORD level)
{
    // Up to 17664 the formula would give zero or a negative height. Above it the scale is linear:
    // 26496 is halfway and gives 40 pixels, and 35328 or more gives the full 80.
    if (level < 17665)
        return 0;
    return std::min(BAR_PIXELS, int(float(level - 17664) / 17664.0f * float(BAR_PIXELS)));
}

int MeterPixels(SWORD meter)
{
    if (meter < -12287)
        return 0;
    if (meter >= 0)
        return BAR_PIXELS;
    // The offset makes the bottom of the scale zero: -6144 becomes 6144 of 12288, which is 40
    // pixels.
    return std::max(0, std::min(BAR_PIXELS, int(float(meter + 12288) * (float(BAR_PIXELS) / 12288.0f))));
}

QString PeerText(cTWNetMessage const& message, int maxCharacters)
{
    int const available = std::min(int(message.GetLength()), maxCharacters);
    char const* text = message.GetDataBufferString(0);
    int n = 0;
    // The bound is tested before the byte is read, so text without a terminator ends at the
    // message's length or at maxCharacters.
    while (n < available && text[n] != '\0')
        ++n;
    return QString::fromUtf8(text, n);
}

void DrawLevelBar(cFrontPanel& panel, UWORD level)
{
    int const p = LevelPixels(level);
    cPanelImage image;
    image.OutlineRect(cPanelImage::Corners(132, 20, 136, 99), cPanelImage::GREY);
    image.FillRect(cPanelImage::Corners(133, 21, 135, 98 - p), cPanelImage::BLACK);
    // The bar grows upwards from row 99. At 0 dB p is 68, so the white starts at row 32, where the
    // mark is drawn over it afterwards.
    image.FillRect(cPanelImage::Corners(132, 100 - p, 136, 99), cPanelImage::WHITE);
    // The 0 dB mark.
    image.Line(132, 32, 137, 32, cPanelImage::GREY);
    panel.UpdateScreen(image, cPanelImage::Corners(132, 20, 136, 99));
}

void DrawMeterBar(cFrontPanel& panel, int x0, SWORD meter)
{
    int const p = MeterPixels(meter);
    int const lit = 100 - p;   // the top lit row
    cPanelImage image;
    auto rows = [&](int top, int bottom, ULONG colour) {
        image.FillRect(cPanelImage::Corners(x0, top, x0 + 4, bottom), colour);
    };
    // Green has 54 rows (46 to 99), yellow 20 (26 to 45) and red 6 (20 to 25), hence the limits 54
    // and 74. With p = 60 the top lit row is 40: green is full, yellow is lit from 40 to 45, and
    // the rest stays dark.
    if (p < 54) {
        rows(lit, 99, cPanelImage::GREEN);
        rows(46, lit - 1, cPanelImage::DARK_GREEN);
        rows(26, 45, cPanelImage::DARK_YELLOW);
        rows(20, 25, cPanelImage::DARK_RED);
    } else if (p < 74) {
        rows(46, 99, cPanelImage::GREEN);
        rows(lit, 45, cPanelImage::YELLOW);
        rows(26, lit - 1, cPanelImage::DARK_YELLOW);
        rows(20, 25, cPanelImage::DARK_RED);
    } else {
        rows(46, 99, cPanelImage::GREEN);
        rows(26, 45, cPanelImage::YELLOW);
        rows(lit, 25, cPanelImage::RED);
        rows(20, lit - 1, cPanelImage::DARK_RED);
    }
    panel.UpdateScreen(image, cPanelImage::Corners(x0, 20, x0 + 4, 99));
}

void DrawBrowsingPage(cPanelImage& image, QString const& title, QString const& previous, QString const& highlighted,
                      QString const& next)
{
    image.Text(cPanelImage::Corners(0, 4, 159, 18), title, 15, cPanelImage::ALIGN_CENTRE);
    image.Text(cPanelImage::Corners(4, 33, 163, 50), previous, 15, cPanelImage::ALIGN_LEFT_TOP);
    image.Text(cPanelImage::Corners(4, 90, 163, 107), next, 15, cPanelImage::ALIGN_LEFT_TOP);
    DrawCurrentName(image, highlighted);
}

void DrawCurrentName(cPanelImage& image, QString const& name)
{
    image.Text(cPanelImage::Corners(4, 60, 155, 84), name, 20, cPanelImage::ALIGN_LEFT_TOP, cPanelImage::WHITE, true);
}

} // namespace nFrontPanelPages
