// Value box, pan box, list-selection strip and handle, fader knob and slot, calendar cell.
#include "QtGUIComponents/BasicGraphicsFactory.h"

namespace
{
QImage Blank(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    if (!image.isNull())
        image.fill(Qt::transparent);
    return image;
}
} // namespace

QImage cBasicGraphicsFactory::ValueWidgetBase::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::PanWidgetBase::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::ListSelectionWidgetBase::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::ListSelectionWidgetHandle::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::FaderKnob::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::FaderSlot::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::CalendarCell::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

