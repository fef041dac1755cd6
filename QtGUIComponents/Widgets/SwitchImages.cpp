/*
 * Keeps a flat table of images, three per switch state, and paints one of them onto a widget.
 * Storing, reading and painting all pass the same InRange test before the table is indexed. The
 * table's size is fixed at construction, and painting a slot that is still null leaves the widget
 * as it is.
 */
#include "QtGUIComponents/Widgets/SwitchImages.h"

#include "TWNet/Core/Trace.h"

#include <QPainter>
#include <QWidget>

cSwitchImages::cSwitchImages(UBYTE numberOfStates)
    : mNumberOfStates(numberOfStates)
    , mImages(numberOfStates * eDisplayStateCount)
{
}

bool cSwitchImages::InRange(int state, int display) const
{
    return state >= 0 && state < mNumberOfStates && display >= 0 && display < eDisplayStateCount;
}

void cSwitchImages::SetPixmap(int state, eDisplayState display, QImage image)
{
    if (!InRange(state, display))
    {
        TRACE_ERR("cSwitchImages::SetPixmap() state %d display %d out of range (%d states)", state,
                  static_cast<int>(display), static_cast<int>(mNumberOfStates));
        return;
    }
    // Slots run state by state: state 2 with eDown (1) is slot 2 * 3 + 1 = 7.
    QImage& slot = mImages[state * eDisplayStateCount + display];
    if (!slot.isNull())
        DebugErrTrace("QtGUIComponents/Widgets/SwitchImages", 42, __func__,
                      "cSwitchImages::SetPixmap() where a Pixmap already exists! Are you sure you meant to do this?");
    slot = std::move(image);
}

void cSwitchImages::SetPixmapFromFile(int state, eDisplayState display, const char* path)
{
    // A file that does not load still overwrites the slot, so an image already there is replaced
    // by a null one.
    SetPixmap(state, display, QImage(QString::fromLocal8Bit(path)));
}

QImage cSwitchImages::GetPixmap(int state, eDisplayState display) const
{
    if (!InRange(state, display))
        return QImage();
    return mImages[state * eDisplayStateCount + display];
}

void cSwitchImages::Paint(QWidget* widget, UBYTE state, eDisplayState display, int top, int right, int bottom,
                          int left, bool rotate) const
{
    if (!widget || !InRange(state, display)) {
        TRACE_ERR("cSwitchImages::Paint: mNumberOfStates: %d,  StateIndex: %d,  DisplayState: %d,  %s",
                  static_cast<int>(mNumberOfStates), static_cast<int>(state), static_cast<int>(display),
                  widget ? widget->objectName().toLocal8Bit().constData() : "NULL");
        return;
    }
    QImage const& image = mImages[state * eDisplayStateCount + display];
    if (image.isNull())
        return;
    QPainter painter(widget);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::HighQualityAntialiasing);
    QRect target(left, top, widget->width() - left - right, widget->height() - top - bottom);
    // After the shift and the quarter turn, the painter's x axis runs down the widget and its y
    // axis runs leftwards from the right edge. The target therefore swaps its sides: a 20 x 60
    // widget without margins is filled by a 60 x 20 target.
    if (rotate) {
        painter.translate(widget->width(), 0);
        painter.rotate(90);
        target = QRect(top, left, widget->height() - top - bottom, widget->width() - left - right);
    }
    painter.drawImage(target, image);
}
