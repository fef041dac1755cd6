#pragma once
// Static helpers of the widget controls: zero-filled number texts, on-screen keyboard captions,
// hit tests and distances around rectangles, colour lightening, child deletion, a check of the
// object names along a parent chain, and touch events turned into mouse events.
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

class QMouseEvent;
class QObject;
class QTouchEvent;
class QSize;
class QWidget;
class cTextDisplay;
struct sFontStyle;

// Where a point lies relative to a rectangle: 0 inside, else the distance to it; and the
// offsets, from the rectangle's left and top edges, of the rectangle's point nearest to it.
struct sLocationDelta
{
    int Distance;
    int DeltaX;
    int DeltaY;
};

class cUIUtility
{
public:
    cUIUtility() = delete;

    // Zero-pads the digits after the last minus sign of the integer part; the fraction is kept.
    static QString PadNumberString(QString text, int width, bool truncate);
    static QString GetKeyboardButtonLabel(unsigned int key);
    // The rectangle grown by margin on every side, edges included.
    static bool IsNearBounds(QRect rect, const QPoint& point, int margin);
    // Within 20 pixels of the widget's own rectangle: where a release still counts.
    static bool IsNearBounds(QWidget* widget, QMouseEvent* event);
    static double Distance(double x1, double y1, double x2, double y2);
    static int DistanceInt(int x1, int y1, int x2, int y2);
    static sLocationDelta GetFullLocationDelta(const QPoint& point, QRect rect);
    static sLocationDelta GetLocationDelta(const QPoint& point, QRect rect);
    static void DeleteAllChildren(QWidget* widget);
    // Reports every unnamed object on the chain from the topmost ancestor down.
    static void PrintObjectParentPath(QObject* object);
    static QColor GetPastel(QColor& colour, int amount);
    // A new mouse event for a touch event with at least one point (the caller owns it); null,
    // with an error report, for anything else.
    static QMouseEvent* SynthesiseMouseEvent(QTouchEvent* event);

    static constexpr int NEAR_BOUNDS_MARGIN = 20;

    // For the text displays (defined with them): a value and its units side by side in r on one
    // baseline (either may be null), and a widget whose window background is transparent.
    enum eAlignment { LEFT = 0, CENTRE = 1, RIGHT = 2 };
    static void LayoutTwinTextDisplays(QRect r, cTextDisplay* first, cTextDisplay* second, int alignment);
    static void SetTransparent(QWidget* widget);
    // Puts a caption above the widget: a labelled component takes the widget's place and
    // geometry in its parent, with the widget inside it. Returns the caption.
    static QWidget* Label(QWidget* widget, QString text, const sFontStyle& style);
    static QWidget* Label(QWidget* widget, QString text, const sFontStyle& style, QSize size);
};
