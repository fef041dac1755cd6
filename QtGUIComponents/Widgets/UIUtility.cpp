/*
 * Stateless helpers for widget controls, each computing its result from its arguments alone. The
 * rectangle functions share QRect's convention that the last pixel lies at x + width - 1. Inputs
 * that cannot be handled yield a marker value, such as null, an empty text, an invalid colour or
 * INT_MAX, so callers need to check for it.
 */
#include "QtGUIComponents/Widgets/UIUtility.h"

#include "TWNet/Core/Trace.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QTouchEvent>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>

// "-5.2" with width 3 splits into "-5" and "2", then "" and "5"; padding the last piece gives
// "-005.2". With truncate, "1234" is cut to "123". Splitting yields at least one piece even for an
// empty text, so first() and last() are valid.
QString cUIUtility::PadNumberString(QString text, int width, bool truncate)
{
    QStringList pieces = text.split(QLatin1Char('.'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    QStringList integer = pieces.first().split(QLatin1Char('-'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    integer.last() = integer.last().rightJustified(width, QLatin1Char('0'), truncate);
    pieces.first() = integer.join(QLatin1Char('-'));
    return pieces.join(QLatin1Char('.'));
}

QString cUIUtility::GetKeyboardButtonLabel(unsigned int key)
{
    switch (key) {
    case Qt::Key_Tab: return QCoreApplication::translate("QCoreApplication", "Tab", "Keyboard");
    case Qt::Key_Backspace: return QCoreApplication::translate("QCoreApplication", "Backspace", "Keyboard");
    case Qt::Key_Return: return QCoreApplication::translate("QCoreApplication", "Return", "Keyboard");
    case Qt::Key_Shift: return QCoreApplication::translate("QCoreApplication", "Shift", "Keyboard");
    case Qt::Key_Control: return QCoreApplication::translate("QCoreApplication", "Ctrl", "Keyboard");
    case Qt::Key_Alt: return QCoreApplication::translate("QCoreApplication", "Alt", "Keyboard");
    case Qt::Key_CapsLock: return QCoreApplication::translate("QCoreApplication", "Caps", "Keyboard");
    default: break;
    }
    // Qt's codes for these keys equal their ASCII characters, with letters in upper case.
    if (key >= 32 && key <= 126)
        return QString(QChar(static_cast<char16_t>(key)));
    TRACE_ERR("%d is an unknown key Id", static_cast<int>(key));
    return QString();
}

bool cUIUtility::IsNearBounds(QRect rect, const QPoint& point, int margin)
{
    return rect.adjusted(-margin, -margin, margin, margin).contains(point);
}

bool cUIUtility::IsNearBounds(QWidget* widget, QMouseEvent* event)
{
    if (widget == nullptr || event == nullptr)
        return false;
    // localPos() is relative to the widget, so its rectangle starts at 0, 0.
    return IsNearBounds(QRect(0, 0, widget->width(), widget->height()), event->localPos().toPoint(),
                        NEAR_BOUNDS_MARGIN);
}

double cUIUtility::Distance(double x1, double y1, double x2, double y2)
{
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

int cUIUtility::DistanceInt(int x1, int y1, int x2, int y2)
{
    // Converting before subtracting avoids integer overflow for far-apart points. Adding 0.5
    // before floor rounds to nearest: an offset of 2, 2 gives 2.83 and returns 3.
    double const dx = static_cast<double>(x2) - x1;
    double const dy = static_cast<double>(y2) - y1;
    return static_cast<int>(std::floor(std::sqrt(dx * dx + dy * dy) + 0.5));
}

sLocationDelta cUIUtility::GetFullLocationDelta(const QPoint& p, QRect r)
{
    int const x = r.x();
    int const y = r.y();
    int const w = r.width();
    int const h = r.height();
    // An empty rectangle has no nearest point; INT_MAX makes it lose any comparison for the
    // closest one.
    if (w <= 0 || h <= 0)
        return {INT_MAX, INT_MAX, INT_MAX};
    bool const left = p.x() < x;
    bool const right = p.x() > x + w - 1;
    bool const above = p.y() < y;
    bool const below = p.y() > y + h - 1;
    if (!left && !right && !above && !below)
        return {0, p.x() - x, p.y() - y};
    if (!above && !below)
        return left ? sLocationDelta{x - p.x(), 0, p.y() - y} : sLocationDelta{p.x() - (x + w), w - 1, p.y() - y};
    if (!left && !right)
        return above ? sLocationDelta{y - p.y(), p.x() - x, 0} : sLocationDelta{p.y() - (y + h), p.x() - x, h - 1};
    // Left only the diagonal cases, measured to a corner. For a 20 by 20 rectangle at 10, 10 and
    // the point 33, 34, the corner is 30, 30, the distance 5 and both offsets 19.
    int const cx = left ? x : x + w;
    int const cy = above ? y : y + h;
    return {DistanceInt(p.x(), p.y(), cx, cy), left ? 0 : w - 1, above ? 0 : h - 1};
}

sLocationDelta cUIUtility::GetLocationDelta(const QPoint& point, QRect rect)
{
    return GetFullLocationDelta(point, rect);
}

void cUIUtility::DeleteAllChildren(QWidget* widget)
{
    if (widget == nullptr)
        return;
    // Each deleted child removes itself from the list, and may take siblings with it, so the first
    // entry is fetched afresh every time.
    while (!widget->children().isEmpty())
        delete widget->children().first();
}

void cUIUtility::PrintObjectParentPath(QObject* object)
{
    QList<QObject*> chain;
    for (QObject* o = object; o != nullptr; o = o->parent())
        chain.prepend(o);
    for (QObject* o : chain)
        if (o->objectName().isEmpty())
            TRACE_ERR("Invalid Object Path: Empty object name in path");
}

// Adding 80 to 200, 100, 50 gives 255, 180, 130. A component falling below 0 returns an invalid
// colour instead of being clamped; the result is otherwise opaque.
QColor cUIUtility::GetPastel(QColor& colour, int amount)
{
    int const r = colour.red() + amount;
    int const g = colour.green() + amount;
    int const b = colour.blue() + amount;
    if (r < 0 || g < 0 || b < 0)
        return QColor();
    return QColor(std::min(r, 255), std::min(g, 255), std::min(b, 255), 255);
}

QMouseEvent* cUIUtility::SynthesiseMouseEvent(QTouchEvent* event)
{
    if (event == nullptr || event->touchPoints().isEmpty()) {
        TRACE_ERR("Not a touch event");
        return nullptr;
    }
    // Only the first touch point counts; further fingers are dropped.
    QTouchEvent::TouchPoint const& point = event->touchPoints().first();
    QPointF const local = point.pos();
    QPointF const screen = point.screenPos();
    switch (event->type()) {
    case QEvent::TouchBegin:
        return new QMouseEvent(QEvent::MouseButtonPress, local, screen, Qt::LeftButton, Qt::LeftButton,
                               event->modifiers());
    case QEvent::TouchUpdate:
        // A move is caused by no button, but the left one is reported as held so that receivers
        // see a drag.
        return new QMouseEvent(QEvent::MouseMove, local, screen, Qt::NoButton, Qt::LeftButton, event->modifiers());
    case QEvent::TouchEnd:
        return new QMouseEvent(QEvent::MouseButtonRelease, local, screen, Qt::LeftButton, Qt::NoButton,
                               event->modifiers());
    default:
        TRACE_ERR("Not a touch event");
        return nullptr;
    }
}
