#pragma once
// A 160 × 128 picture for the front panel's LCD, one 0xFFRRGGBB word per pixel, row by row,
// and the few drawing operations its pages need: filled and outlined rectangles, lines,
// a filled circle and text. The unit software does without the GUI libraries, so text comes
// from a 5 × 7 bitmap font of its own (printable ASCII and the degree sign), scaled to the
// pixel size asked for; every pixel is thus the same on every machine. Nothing is blended:
// a pixel is either painted or left as it was.
#include "TWNet/Core/TWNetTypes.h"

#include <QRect>
#include <QString>

#include <vector>

class cPanelImage
{
public:
    static constexpr int WIDTH = 160;
    static constexpr int HEIGHT = 128;
    static constexpr ULONG BLACK = 0xFF000000u;
    static constexpr ULONG WHITE = 0xFFFFFFFFu;
    static constexpr ULONG GREY = 0xFFA0A0A4u;        // Qt's named "gray"
    static constexpr ULONG RED = 0xFFFF0000u;
    static constexpr ULONG DARK_RED = 0xFF800000u;
    static constexpr ULONG YELLOW = 0xFFFFFF00u;
    static constexpr ULONG DARK_YELLOW = 0xFF808000u;
    static constexpr ULONG GREEN = 0xFF00FF00u;
    static constexpr ULONG DARK_GREEN = 0xFF008000u;

    enum eAlign { ALIGN_LEFT_TOP, ALIGN_CENTRE };

    cPanelImage();

    static QRect Screen() { return QRect(0, 0, WIDTH, HEIGHT); }
    // Inclusive corners, as the pages give them.
    static QRect Corners(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); }

    ULONG const* Pixels() const { return mPixels.data(); }
    ULONG Pixel(int x, int y) const { return Inside(x, y) ? mPixels[size_t(y * WIDTH + x)] : 0; }
    void SetPixel(int x, int y, ULONG colour)
    {
        if (Inside(x, y))
            mPixels[size_t(y * WIDTH + x)] = colour | 0xFF000000u;
    }
    // Copies the rectangle of another picture into the same place here.
    void CopyFrom(cPanelImage const& other, QRect const& rect);
    bool operator==(cPanelImage const& other) const { return mPixels == other.mPixels; }

    void Fill(ULONG colour);
    void FillRect(QRect const& rect, ULONG colour);
    // The rectangle's edges drawn with a pen of the width, centred on the edges.
    void OutlineRect(QRect const& rect, ULONG colour, int penWidth = 1);
    void Line(int x0, int y0, int x1, int y1, ULONG colour);
    // The circle or ellipse in the rectangle, filled, with a one-pixel outline.
    void Ellipse(QRect const& rect, ULONG fill, ULONG outline);

    // Text in the rectangle at the pixel size (10: 5 × 7 glyphs in 6-pixel cells); bold
    // thickens each stroke by one column. Not clipped to the rectangle, only to the picture.
    void Text(QRect const& rect, QString const& text, int pixelSize, eAlign align, ULONG colour = WHITE,
              bool bold = false);
    // The size the text takes at that pixel size.
    static QSize TextSize(QString const& text, int pixelSize, bool bold = false);

private:
    static bool Inside(int x, int y) { return x >= 0 && x < WIDTH && y >= 0 && y < HEIGHT; }
    void Glyph(int x, int y, UBYTE const* columns, int pixelSize, ULONG colour, bool bold);

    std::vector<ULONG> mPixels;
};
