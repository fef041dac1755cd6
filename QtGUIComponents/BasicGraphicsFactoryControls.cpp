// List boxes, rotaries, LEDs, radio buttons, progress bars, pager dots, arrows, glows, cells, the editor fader's scale and icons.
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

QImage cBasicGraphicsFactory::Icon::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::Cell::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::ListboxSlider::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::ListboxSliderGroove::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::ListboxItemBackground::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::ListboxItemOverlay::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::ListboxBackground::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::RotaryDial::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::Rotary::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::FaderBackground::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::EditorArrow::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::SelectionGlow::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::LED::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::RadioButton::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::ProgressBarBackground::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::ProgressBar::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::FlickablePagerDot::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::PageControlBackground::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::PageControlPip::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QImage cBasicGraphicsFactory::TabBar::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return Blank(size);
}

QColor cBasicGraphicsFactory::GetBlockingLayerColour()
{
    return QColor(50, 50, 50, 180);
}
