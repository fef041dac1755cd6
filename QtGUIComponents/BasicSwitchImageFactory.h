#pragma once
// Where the legacy widget library's multi-state switches get their images: the interface,
// and the graphics factory's implementation that draws them with the push-button painter
// through the image cache. The start-up makes one and publishes it in
// gProjectSwitchImageFactory; the QML interface does not use it.
#include "QtGUIComponents/Widgets/SwitchImages.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QBrush>
#include <QColor>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

class cSwitchImageFactoryInterface
{
public:
    virtual ~cSwitchImageFactoryInterface() = default;
    virtual UBYTE GetDefaultNumberOfSwitchStates(QString style) const = 0;
    // A new object, owned by the caller.
    virtual cSwitchImages* GetSwitchImages(QSize size, QString style) = 0;
};

class cBasicSwitchImageFactory : public cSwitchImageFactoryInterface
{
public:
    // Two for every style; a style of no known button family is reported.
    UBYTE GetDefaultNumberOfSwitchStates(QString style) const override;
    // Every image of every state: state 0 the off look, further states "*State:n*"; each with
    // its pressed and disabled looks.
    cSwitchImages* GetSwitchImages(QSize size, QString style) override;
};

extern cSwitchImageFactoryInterface* gProjectSwitchImageFactory;

// A solid or linear-gradient fill that turns into a brush.
struct sFillStyle
{
    sFillStyle();
    explicit sFillStyle(QColor colour);
    sFillStyle(bool horizontal, QColor start, QColor end);
    sFillStyle(bool horizontal, QColor start, QColor middle, QColor end);
    sFillStyle(bool horizontal, QColor start, QColor middle, QColor end, bool useMiddleStop, double startStop,
               double middleStop, double endStop);

    // Over Qt's default gradient extent (0, 0) to (1, 1).
    QBrush CreateBrush() const;
    // From (0, 0) across the width (horizontal) or down the height (vertical).
    QBrush CreateBrush(const QSizeF& size) const;
    // From the rectangle's top-left corner across its width or down its height.
    QBrush CreateBrush(const QRectF& rect) const;

    bool mGradient;
    bool mHorizontal;
    QColor mStartColour;
    QColor mMiddleColour;
    QColor mEndColour;
    bool mUseMiddleStop;
    double mStartStop;
    double mMiddleStop;
    double mEndStop;

private:
    QBrush GradientBrush(QPointF start, QPointF end) const;
};
