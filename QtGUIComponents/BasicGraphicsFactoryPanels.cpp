// Panel backgrounds and title bars.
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

QImage cBasicGraphicsFactory::Panel::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::CreatePanelBackground(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::CreatePanelTitleBar(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(QSize(size.width(), 40));
}
