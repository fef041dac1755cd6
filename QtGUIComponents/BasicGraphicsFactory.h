/*
 * Declares the painters that turn a size and a style text into a QImage. The nested structs hold
 * no data and share one GetPixmap signature, so a plain function pointer can stand for whichever
 * painter a style calls for; a new painter must keep that signature to be used the same way. The
 * helpers beside them do shared work. For buttons, ButtonPixmap finds the colour and hands over to
 * CreateBasicButtonPixmap, which draws the released look itself and goes back through ButtonPixmap
 * for the image that the pressed and disabled looks are made from.
 */
#pragma once
// The procedural painter of control graphics. Every graphic is a nested painter class with
// a static GetPixmap(size, style) that builds a new image of exactly that size; painters keep
// no state. The image cache (GraphicsFactoryInterface.h) keeps the results, the image
// provider chooses the painter from the style text.
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QSize>
#include <QString>

class QPainter;

// Apart from the destructor everything here is static and there are no data members, so no object
// is needed to paint, and one call leaves nothing behind in the class for the next.
class cBasicGraphicsFactory
{
public:
    // Virtual so that deleting a derived factory through a pointer to this class runs the derived
    // destructor too.
    virtual ~cBasicGraphicsFactory() = default;

    // ---- Meters and meter scales --------------------------------------------------------
    struct MeterBorderedBackground { static QImage GetPixmap(QSize size, QString style); };
    struct StereoMeterBorderedBackground { static QImage GetPixmap(QSize size, QString style); };
    struct MeterGradient { static QImage GetPixmap(QSize size, QString style); };
    struct ThreeColourMeter { static QImage GetPixmap(QSize size, QString style); };
    struct StereoMeterGradient { static QImage GetPixmap(QSize size, QString style); };
    struct ScaledMeter { static QImage GetPixmap(QSize size, QString style); };
    struct ScaledStereoMeter { static QImage GetPixmap(QSize size, QString style); };
    struct SeparateMeterScale { static QImage GetPixmap(QSize size, QString style); };
    // A plain static function with the same arguments and result as a painter's GetPixmap, so it
    // can be used wherever one of those is expected.
    static QImage GetMeterScale(QSize size, QString style);
    static QImage GetStereoMeterScale(QSize size, QString style);
    // (further meter helpers are added here)
    static QImage GetThreeColourPixmap(QSize size, QColor fill, QColor middle, QColor top, int topHeight,
                                       int bottomTop, int middleHeight, int bottomHeight);
    // Returns nothing and takes no painter: the result comes back in the caller's path, which the
    // caller must then fill or stroke. Since pos is unsigned, a negative position would wrap, -1
    // arriving as 65535, so clamp before calling.
    static void DrawMeterScaleNumber(QSize size, unsigned short pos, QString text, bool inverted,
                                     QPainterPath& path);
    // Hands its result back through path in the same way, but has no inverted choice.
    static void DrawHistogramScaleNumber(QSize size, unsigned short pos, QString text, QPainterPath& path);

    // ---- Value, pan, list-selection, fader and calendar painters -------------------------
    struct ValueWidgetBase { static QImage GetPixmap(QSize size, QString style); };
    struct PanWidgetBase { static QImage GetPixmap(QSize size, QString style); };
    struct ListSelectionWidgetBase { static QImage GetPixmap(QSize size, QString style); };
    struct ListSelectionWidgetHandle { static QImage GetPixmap(QSize size, QString style); };
    struct FaderKnob { static QImage GetPixmap(QSize size, QString style); };
    struct FaderSlot { static QImage GetPixmap(QSize size, QString style); };
    struct CalendarCell { static QImage GetPixmap(QSize size, QString style); };

    // ---- Tabs -----------------------------------------------------------------------------
    struct TabBackground { static QImage GetPixmap(QSize size, QString style); };
    struct TabPane { static QImage GetPixmap(QSize size, QString style); };

    // ---- Buttons --------------------------------------------------------------------------
    struct ButtonPixmap { static QImage GetPixmap(QSize size, QString style); };
    // The style is taken by value because the function cuts the *DOWN* or *DISABLED* marker out of
    // its own copy. With either marker present the colour argument has no effect: it is looked up
    // again from the style's prefix, so the style must start with a known one.
    static QImage CreateBasicButtonPixmap(QSize size, QString style, QColor colour);
    // Takes the finished released image, not a style, so it does not depend on how that image was
    // drawn. The caller's image stays unchanged.
    static QImage CreateDownFromUp(QImage up, float factor);
    // Likewise works from a finished image; QImage shares its pixels until written to, so passing
    // it by value is cheap.
    static QImage CreateDisabledFromUp(QImage up);

    // ---- Panels ---------------------------------------------------------------------------
    struct Panel { static QImage GetPixmap(QSize size, QString style); };
    // Called directly with a painter's arguments, without a struct of its own.
    static QImage CreatePanelBackground(QSize size, QString style);
    static QImage CreatePanelTitleBar(QSize size, QString style);

    // ---- Other controls -------------------------------------------------------------------
    struct Icon { static QImage GetPixmap(QSize size, QString style); };
    struct Cell { static QImage GetPixmap(QSize size, QString style); };
    struct ListboxSlider { static QImage GetPixmap(QSize size, QString style); };
    struct ListboxSliderGroove { static QImage GetPixmap(QSize size, QString style); };
    struct ListboxItemBackground { static QImage GetPixmap(QSize size, QString style); };
    struct ListboxItemOverlay { static QImage GetPixmap(QSize size, QString style); };
    struct ListboxBackground { static QImage GetPixmap(QSize size, QString style); };
    struct RotaryDial { static QImage GetPixmap(QSize size, QString style); };
    struct Rotary { static QImage GetPixmap(QSize size, QString style); };
    struct FaderBackground { static QImage GetPixmap(QSize size, QString style); };
    struct EditorArrow { static QImage GetPixmap(QSize size, QString style); };
    struct SelectionGlow { static QImage GetPixmap(QSize size, QString style); };
    struct LED { static QImage GetPixmap(QSize size, QString style); };
    struct RadioButton { static QImage GetPixmap(QSize size, QString style); };
    struct ProgressBarBackground { static QImage GetPixmap(QSize size, QString style); };
    struct ProgressBar { static QImage GetPixmap(QSize size, QString style); };
    struct FlickablePagerDot { static QImage GetPixmap(QSize size, QString style); };
    struct PageControlBackground { static QImage GetPixmap(QSize size, QString style); };
    struct PageControlPip { static QImage GetPixmap(QSize size, QString style); };
    struct TabBar { static QImage GetPixmap(QSize size, QString style); };
    // Gives a colour rather than an image, so it has no size or style to depend on.
    static QColor GetBlockingLayerColour();
};
