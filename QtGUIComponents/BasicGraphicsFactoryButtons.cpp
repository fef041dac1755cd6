// Push buttons with their pressed and disabled looks.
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

QImage cBasicGraphicsFactory::ButtonPixmap::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::CreateBasicButtonPixmap(QSize size, QString style, QColor colour)
{
    Q_UNUSED(style);
    Q_UNUSED(colour);
    return Blank(size);
}

QImage cBasicGraphicsFactory::CreateDownFromUp(QImage up, float factor)
{
    Q_UNUSED(factor);
    return Blank(up.size());
}

QImage cBasicGraphicsFactory::CreateDisabledFromUp(QImage up)
{
    return Blank(up.size());
}
