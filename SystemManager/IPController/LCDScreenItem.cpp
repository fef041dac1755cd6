/*
 * Paints one strip's screen from a single copied state. paint fetches that copy from the driver
 * and passes it to the static PaintScreen, which draws the frame first and then the north, middle,
 * east and south parts over it, picking a helper by each area's widget type. The helpers keep no
 * state of their own but leave their pen, brush and font set on the painter, so code that draws
 * after them sets what it needs. setDriver links the driver's ScreenChanged to update(), which
 * only schedules a repaint.
 */
#include "SystemManager/IPController/LCDScreenItem.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

using tState = cQtSignalSlotLCDScreenDriver::sState;

QColor const kScreenColour(31, 31, 31);
QColor const kGrey(128, 128, 128);
QColor const kLightGrey(211, 211, 211);
constexpr qreal kFrameWidth = 2;

QFont ScreenFont(qreal pixelSize)
{
    QFont font(QString::fromLatin1(cLCDScreenItem::FONT_FAMILY));
    font.setStretch(QFont::Condensed);
    // The size is cut to whole pixels, so 12.9 becomes 12. The floor of 1 is needed because QFont
    // accepts only pixel sizes above zero.
    font.setPixelSize(std::max(1, int(pixelSize)));
    return font;
}

// One line in rect at pixelSize, made smaller when the text would not fit (ten wide letters).
void DrawLine(QPainter& p, QRectF rect, qreal pixelSize, Qt::Alignment alignment, QString const& text)
{
    if (text.isEmpty())
        return;
    QFont font = ScreenFont(pixelSize);
    qreal const advance = QFontMetricsF(font).horizontalAdvance(text);
    // Text width grows roughly in step with font size, so one scaling is enough: 125 wide at size
    // 20 in a 100 wide rect gives size 16. The second test keeps the division away from a zero
    // advance when the rect has a negative width.
    if (advance > rect.width() && advance > 0)
        font = ScreenFont(pixelSize * rect.width() / advance);
    p.setFont(font);
    p.drawText(rect, int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, text);
}

// The fallback is the same white that the driver stores with each border colour, so texts keep
// their colour when the first one arrives.
QColor TextColour(tState const& s) { return s.mTextColour.isValid() ? s.mTextColour : QColor(Qt::white); }

// One line; alignment 0 centres, 1 left, 2 right.
void TextWidget(QPainter& p, QRectF r, QString const& text, int alignment, QColor colour)
{
    if (text.isEmpty())
        return;
    // Numbers other than 1 and 2 centre as well, not just 0.
    Qt::Alignment const h = alignment == 1 ? Qt::AlignLeft : alignment == 2 ? Qt::AlignRight : Qt::AlignHCenter;
    p.setPen(colour);
    DrawLine(p, r, r.height() - 4, h, text);
}

void ButtonWidget(QPainter& p, QRectF r, QString const& text, bool on, QColor offColour, QColor onColour)
{
    p.setPen(QPen(kGrey, 1));
    p.setBrush(on ? onColour : offColour);
    // A one pixel pen is centred on its path, so the half pixel inset keeps the outline inside r.
    // With r starting at 0 the line runs along 0.5 and covers 0 to 1.
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setBrush(Qt::NoBrush);
    if (text.isEmpty())
        return;
    // The caption is black in both states; the screen's text colour is not used on buttons.
    p.setPen(Qt::black);
    DrawLine(p, r.adjusted(2, 0, -2, 0), r.height() * 0.6, Qt::AlignHCenter, text);
}

void FaderWidget(QPainter& p, QRectF r, double value)
{
    p.setPen(QPen(kGrey, 1));
    p.setBrush(Qt::black);
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    QRectF const inner = r.adjusted(1, 1, -1, -1);
    double const v = std::clamp(value, 0.0, 1.0);
    // y grows downwards, so the fill starts above the bottom edge by its own height: at 0.25 and
    // an inner height of 100 it covers the lowest 25.
    p.fillRect(QRectF(inner.left(), inner.bottom() - v * inner.height(), inner.width(), v * inner.height()), Qt::white);
    // The mark is fixed at 17.5% from the top whatever the value, and is drawn after the fill so
    // that a high fader does not hide it.
    qreal const mark = r.top() + 0.175 * r.height();
    p.fillRect(QRectF(inner.left(), mark, inner.width(), 1), kGrey);
}

void MeterWidget(QPainter& p, QRectF r, double value)
{
    qreal const h = r.height();
    // The bands are tied to the height, not to the value: 3% red, 15% yellow and 82% green add up
    // to the whole bar.
    p.fillRect(QRectF(r.left(), r.top(), r.width(), 0.03 * h), Qt::red);
    p.fillRect(QRectF(r.left(), r.top() + 0.03 * h, r.width(), 0.15 * h), Qt::yellow);
    p.fillRect(QRectF(r.left(), r.top() + 0.18 * h, r.width(), 0.82 * h), QColor(0, 255, 0));
    double const v = std::clamp(value, 0.0, 1.0);
    // The level shows by covering the unlit top with the screen's own colour. At 0.9 and a height
    // of 100 the top 10 vanish: all 3 of red and 7 of the 15 yellow. At 0 the whole bar
    // disappears.
    p.fillRect(QRectF(r.left(), r.top(), r.width(), (1 - v) * h), kScreenColour);
}

// Label on top, groove near the bottom, a fill and a round thumb at its end. centreIsZero fills
// from the middle by the value's sign and size (-1..1), otherwise from the left (0..1).
void HorizontalSliderWidget(QPainter& p, QRectF r, QString const& label, double value, bool centreIsZero,
                            QColor fill, QColor textColour)
{
    qreal const sh = r.height();
    p.setPen(textColour);
    DrawLine(p, QRectF(r.left(), r.top(), r.width(), sh * 0.55), sh * 0.45, Qt::AlignHCenter, label);

    qreal const thumb = sh * 0.3;
    qreal const grooveHeight = std::max<qreal>(2, sh * 0.12);
    // The groove is shorter than r by one thumb, half at each end, so the thumb stays inside r at
    // both extremes. With a width of 120 and a thumb of 10 the groove runs from 5 to 115.
    QRectF const groove(r.left() + thumb / 2, r.top() + sh * 0.8 - grooveHeight / 2, r.width() - thumb, grooveHeight);
    p.fillRect(groove, kLightGrey);
    qreal from = groove.left();
    qreal to = groove.left();
    if (centreIsZero) {
        double const v = std::clamp(value, -1.0, 1.0);
        from = groove.center().x();
        // With a groove 100 wide, -0.5 puts the end 25 left of the middle and 0.5 puts it 25
        // right.
        to = from + v * groove.width() / 2;
    } else {
        to = groove.left() + std::clamp(value, 0.0, 1.0) * groove.width();
    }
    // A negative value leaves to on the left of from, so the two are ordered here to give the
    // rectangle a positive width.
    p.fillRect(QRectF(QPointF(std::min(from, to), groove.top()), QPointF(std::max(from, to), groove.bottom())), fill);
    if (centreIsZero)
        p.fillRect(QRectF(groove.center().x() - 0.5, groove.top() - grooveHeight, 1, grooveHeight * 3), textColour);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(to, groove.center().y()), thumb / 2, thumb / 2);
    p.setBrush(Qt::NoBrush);
}

} // namespace

cLCDScreenItem::cLCDScreenItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

cLCDScreenItem::~cLCDScreenItem() = default;

void cLCDScreenItem::setDriver(cQtSignalSlotLCDScreenDriver* driver)
{
    if (driver == mDriver)
        return;
    // Without this the item would go on repainting for the previous driver. Disconnecting an empty
    // connection, as on the first call, does nothing.
    disconnect(mConnection);
    // A null driver is accepted. The QPointer also turns null by itself when the driver is
    // deleted, which is why paint tests it each time.
    mDriver = driver;
    if (mDriver)
        mConnection = connect(mDriver, &cQtSignalSlotLCDScreenDriver::ScreenChanged, this, [this] { update(); });
    emit driverChanged();
    update();
}

// North, middle and south stack to the full height: at 100 by 80 they cover 0 to 20, 20 to 60 and
// 60 to 80. East is no fourth row but the right 15% of the middle, here x from 85 to 100.
QRectF cLCDScreenItem::NorthArea(QSizeF s) { return QRectF(0, 0, s.width(), s.height() / 4); }
QRectF cLCDScreenItem::MidArea(QSizeF s) { return QRectF(0, s.height() / 4, s.width(), s.height() / 2); }
QRectF cLCDScreenItem::EastArea(QSizeF s)
{
    return QRectF(0.85 * s.width(), s.height() / 4, 0.15 * s.width(), s.height() / 2);
}
QRectF cLCDScreenItem::SouthArea(QSizeF s) { return QRectF(0, 0.75 * s.height(), s.width(), s.height() / 4); }

void cLCDScreenItem::PaintScreen(QPainter& p, QSizeF size, tState const& s)
{
    qreal const w = size.width();
    qreal const h = size.height();
    // Leaving before save keeps save and restore paired, and the caller's painter is untouched.
    if (w < 8 || h < 8)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The frame in the border colour, the screen inside it with two opposite corners rounded.
    qreal const radius = 0.05 * w;
    QRectF const outer(0, 0, w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(s.mBorderColour);
    p.drawRoundedRect(outer, radius, radius);
    QRectF const inner = outer.adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth);
    // The inner radius is smaller by the frame's width so that the border follows the curve
    // evenly. At a width of 20 the outer radius is 1, and the floor makes the inner corners square
    // instead of using -1.
    qreal const r = std::max<qreal>(0, radius - kFrameWidth);
    QPainterPath screen;
    screen.moveTo(inner.left() + r, inner.top());
    screen.lineTo(inner.right(), inner.top());
    screen.lineTo(inner.right(), inner.bottom() - r);
    screen.quadTo(inner.bottomRight(), QPointF(inner.right() - r, inner.bottom()));
    screen.lineTo(inner.left(), inner.bottom());
    screen.lineTo(inner.left(), inner.top() + r);
    screen.quadTo(inner.topLeft(), QPointF(inner.left() + r, inner.top()));
    p.setBrush(kScreenColour);
    p.drawPath(screen);
    p.setBrush(Qt::NoBrush);

    QColor const text = TextColour(s);

    QRectF const north = NorthArea(size);
    qreal const northTop = north.top() + 0.15 * north.height();
    // Every type other than the button is drawn as text here, whereas the east and south switches
    // draw nothing for a type they don't list.
    if (s.mNorthWidgetType == LCD_NORTH_BUTTON)
        ButtonWidget(p, QRectF((w - 0.5 * w) / 2, northTop, 0.5 * w, 0.2 * h), s.mNorthText, s.mNorthState,
                     s.mNorthOffColour, s.mNorthOnColour);
    else
        TextWidget(p, QRectF((w - 0.6 * w) / 2, northTop, 0.6 * w, 0.2 * h), s.mNorthText, TEXT_HALIGN_CENTRE, text);

    QRectF const mid = MidArea(size);
    QRectF const east = EastArea(size);
    qreal const left = 0.05 * w;
    // The middle texts end where the east area begins, 0.8 of the width, even when no east widget
    // is shown.
    qreal const textWidth = east.left() - left;
    qreal const line1 = 0.125 * h * 1.3;
    // DrawLine sets only the font, and the north widget may have left a black pen behind.
    p.setPen(text);
    DrawLine(p, QRectF(left, mid.top(), textWidth, line1), 0.125 * h, Qt::AlignLeft, s.mMidText1);
    DrawLine(p, QRectF(left, mid.top() + line1, textWidth - 0.02 * w, 0.19 * h * 1.3), 0.19 * h, Qt::AlignLeft,
             s.mMidText2);

    qreal const barWidth = 0.4 * east.width();
    QRectF const bars = east.adjusted(0, 0.05 * east.height(), -kFrameWidth, -0.05 * east.height());
    switch (s.mEastWidgetType) {
    case LCD_EAST_METER:
        MeterWidget(p, QRectF(bars.center().x() - barWidth / 2, bars.top(), barWidth, bars.height()), s.mEastMeterValue);
        break;
    case LCD_EAST_FADER:
        FaderWidget(p, QRectF(bars.center().x() - barWidth / 2, bars.top(), barWidth, bars.height()), s.mEastFaderValue);
        break;
    case LCD_EAST_FADER_AND_METER: {
        // The gap is shared out left, between and right. At a width of 200 the area is 30, less 2
        // for the frame, and two bars of 12 leave gaps of about 1.33.
        qreal const gap = (bars.width() - 2 * barWidth) / 3;
        FaderWidget(p, QRectF(bars.left() + gap, bars.top(), barWidth, bars.height()), s.mEastFaderValue);
        MeterWidget(p, QRectF(bars.left() + 2 * gap + barWidth, bars.top(), barWidth, bars.height()),
                    s.mEastMeterValue);
        break;
    }
    default: break;
    }

    // The south widgets stay inside the bottom quarter, clear of the frame.
    QRectF const south = SouthArea(size);
    // Below a height of 80 the second term is the smaller one: at 60 the widget gets 11 instead of
    // 12.
    qreal const southHeight = std::min(0.2 * h, south.height() - 2 * kFrameWidth);
    qreal const southTop = south.top() + (south.height() - southHeight) / 2 - kFrameWidth / 2;
    switch (s.mSouthWidgetType) {
    case LCD_SOUTH_TEXT:
        TextWidget(p, QRectF(left, southTop, w - 2 * left, southHeight), s.mSouthText, s.mSouthAlignment, text);
        break;
    case LCD_SOUTH_BUTTON:
        ButtonWidget(p, QRectF(0.25 * w, southTop, 0.5 * w, southHeight), s.mSouthText, s.mSouthState,
                     s.mSouthOffColour, s.mSouthOnColour);
        break;
    case LCD_SOUTH_GAIN_BAR:
        HorizontalSliderWidget(p, QRectF(0.2 * w, southTop, 0.6 * w, southHeight), QStringLiteral("Gain"),
                               s.mSouthGainValue, false, Qt::red, text);
        break;
    case LCD_SOUTH_PAN_BAR:
        HorizontalSliderWidget(p, QRectF(0.2 * w, southTop, 0.6 * w, southHeight), QStringLiteral("Pan"),
                               s.mSouthPanValue, true, Qt::yellow, text);
        break;
    default: break;
    }
    p.restore();
}

void cLCDScreenItem::paint(QPainter* painter)
{
    cQtSignalSlotLCDScreenDriver::sState state;
    // The state is copied once, so setters running on another thread cannot change it halfway
    // through a paint. Without a driver the border gets the colour a new driver starts with, since
    // a plain sState holds an invalid one.
    if (mDriver)
        state = mDriver->State();
    else
        state.mBorderColour = cQtSignalSlotLCDScreenDriver::LCDBacklightColourToQColor(LCD_COLOUR_DEFAULT);
    PaintScreen(*painter, size(), state);
}
