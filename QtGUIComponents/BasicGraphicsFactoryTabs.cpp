// Tabs of a tab bar and the page panel under them.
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

QImage cBasicGraphicsFactory::TabBackground::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::TabPane::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

