/*
 * Builds the image sets of multi-state switches from cached button pictures, and turns fill
 * descriptions into Qt brushes. A request for a set first settles the number of states, then asks
 * the shared graphics factory for a normal, a pressed and a disabled picture per state, choosing
 * between them by text added to the style. The finished set passes to the caller. The fill
 * descriptions work independently of this: their constructors record colours and stops, and the
 * CreateBrush overloads differ in the extent they hand to one common gradient builder.
 */
#include "QtGUIComponents/BasicSwitchImageFactory.h"

#include "QtGUIComponents/BasicGraphicsFactory.h"
#include "QtGUIComponents/Widgets/GraphicsFactoryInterface.h"
#include "TWNet/Core/Trace.h"

#include <QLinearGradient>

// Null until a factory is published here; the code below neither sets nor deletes it.
cSwitchImageFactoryInterface* gProjectSwitchImageFactory = nullptr;

UBYTE cBasicSwitchImageFactory::GetDefaultNumberOfSwitchStates(QString style) const
{
    static char const* const kButtonStyles[] = {"BASIC_GREEN_RECT_BUTTON", "BASIC_GREY_RECT_BUTTON",
                                                "BASIC_YELLOW_RECT_BUTTON", "BASIC_RED_RECT_BUTTON",
                                                "BASIC_BLUE_RECT_BUTTON"};
    // Matches the start of the style, so further words may follow the family name.
    for (char const* prefix : kButtonStyles)
        if (style.startsWith(QLatin1String(prefix)))
            return 2;
    DebugErrTrace("QtGUIComponents/BasicSwitchImageFactory", 29, __func__, "Unhandled Style: %s",
                  style.toLocal8Bit().constData());
    // An unknown style is reported but still gets two states, so GetSwitchImages goes on to fill a
    // complete set.
    return 2;
}

cSwitchImages* cBasicSwitchImageFactory::GetSwitchImages(QSize size, QString style)
{
    UBYTE const states = GetDefaultNumberOfSwitchStates(style);
    auto* images = new cSwitchImages(states);
    auto* cache = cGraphicsFactoryInterface<cBasicGraphicsFactory>::Instance();
    for (int state = 0; state < states; ++state)
    {
        // For "BASIC_RED_RECT_BUTTON", state 1 gives "BASIC_RED_RECT_BUTTON *State:1*", and its
        // pressed look ends in "*State:1*DOWN*", where the closing star also opens the next word.
        // The arg call applies to the literal alone, so a percent sign in the style is left as it
        // is.
        QString const text =
            state == 0 ? style + QStringLiteral(" *OFF*") : style + QStringLiteral(" *State:%1*").arg(state);
        images->SetPixmap(state, cSwitchImages::eNormal, cache->GetButtonPixmap(size, text));
        images->SetPixmap(state, cSwitchImages::eDown, cache->GetButtonPixmap(size, text + QStringLiteral("DOWN*")));
        images->SetPixmap(state, cSwitchImages::eDisabled,
                          cache->GetButtonPixmap(size, text + QStringLiteral("DISABLED*")));
    }
    return images;
}

// ---- Fill description ---------------------------------------------------------------------

sFillStyle::sFillStyle()
    : sFillStyle(false, QColor(Qt::black), QColor(Qt::black), QColor(Qt::black), false, 0.0, 0.5, 1.0)
{
    // A solid black fill until told otherwise; the gradient fields are ready for a caller that
    // sets the gradient flag.
    mGradient = false;
}

// The middle and end colours stay invalid here, so set them before switching mGradient on.
sFillStyle::sFillStyle(QColor colour)
    : mGradient(false)
    , mHorizontal(false)
    , mStartColour(colour)
    , mUseMiddleStop(false)
    , mStartStop(0.0)
    , mMiddleStop(0.5)
    , mEndStop(1.0)
{
}

sFillStyle::sFillStyle(bool horizontal, QColor start, QColor end)
    : mGradient(true)
    , mHorizontal(horizontal)
    , mStartColour(start)
    , mEndColour(end)
    , mUseMiddleStop(false)
    , mStartStop(0.0)
    , mMiddleStop(0.5)
    , mEndStop(1.0)
{
}

sFillStyle::sFillStyle(bool horizontal, QColor start, QColor middle, QColor end)
    : sFillStyle(horizontal, start, middle, end, true, 0.0, 0.5, 1.0)
{
}

// Stops are stored unchecked; QGradient accepts positions from 0 to 1 and ignores others with a
// warning.
sFillStyle::sFillStyle(bool horizontal, QColor start, QColor middle, QColor end, bool useMiddleStop,
                       double startStop, double middleStop, double endStop)
    : mGradient(true)
    , mHorizontal(horizontal)
    , mStartColour(start)
    , mMiddleColour(middle)
    , mEndColour(end)
    , mUseMiddleStop(useMiddleStop)
    , mStartStop(startStop)
    , mMiddleStop(middleStop)
    , mEndStop(endStop)
{
}

QBrush sFillStyle::GradientBrush(QPointF start, QPointF end) const
{
    QLinearGradient gradient(start, end);
    // A later colour replaces an earlier one at the same position, so with equal middle and end
    // stops the end colour wins.
    gradient.setColorAt(mStartStop, mStartColour);
    if (mUseMiddleStop)
        gradient.setColorAt(mMiddleStop, mMiddleColour);
    gradient.setColorAt(mEndStop, mEndColour);
    return QBrush(gradient);
}

QBrush sFillStyle::CreateBrush() const
{
    if (!mGradient)
        return QBrush(mStartColour);
    // Runs diagonally, whatever mHorizontal says. Beyond (1, 1) Qt's default pad spread continues
    // with the colour of the last stop.
    return GradientBrush(QPointF(0, 0), QPointF(1, 1));
}

QBrush sFillStyle::CreateBrush(const QSizeF& size) const
{
    if (!mGradient)
        return QBrush(mStartColour);
    // The extent starts at the painter's origin: a horizontal fill of 200x40 runs from (0, 0) to
    // (200, 0). For a shape placed elsewhere, the rectangle overload follows its position.
    return GradientBrush(QPointF(0, 0), mHorizontal ? QPointF(size.width(), 0) : QPointF(0, size.height()));
}

QBrush sFillStyle::CreateBrush(const QRectF& rect) const
{
    if (!mGradient)
        return QBrush(mStartColour);
    QPointF const topLeft = rect.topLeft();
    // A vertical fill of a 100x50 rectangle at (10, 20) runs from (10, 20) to (10, 70).
    return GradientBrush(topLeft, mHorizontal ? QPointF(rect.x() + rect.width(), rect.y())
                                              : QPointF(rect.x(), rect.y() + rect.height()));
}
