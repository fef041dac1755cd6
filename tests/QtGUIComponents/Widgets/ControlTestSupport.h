#pragma once
// Shared pieces of the control tests: the GUI singletons, a touch screen for QTest::touchEvent,
// the folder screenshots go to, and a colour test on a grabbed picture.
#include "QtGUIComponents/GuiSingletons.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QImage>
#include <QStandardPaths>
#include <QTest>
#include <QTouchDevice>
#include <QWidget>

#include <cstdio>

namespace nControlTest {

inline void EnsureGui()
{
    QtGUIComponents::CreateGuiSingletons();
}

inline QTouchDevice* TouchScreen()
{
    static QTouchDevice* device = [] {
        QTouchDevice* d = QTest::createTouchDevice(QTouchDevice::TouchScreen);
        return d;
    }();
    return device;
}

// A move with the left button held and the given modifiers, as the window system sends it.
inline void DragTo(QWidget& w, QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent move(QEvent::MouseMove, p, w.mapToGlobal(p), Qt::NoButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(&w, &move);
}

// $ZRX_TEST_ARTEFACTS/widgets, or a folder under the temp folder; printed once.
inline QString ArtefactFolder()
{
    static QString const folder = [] {
        QString base = qEnvironmentVariable("ZRX_TEST_ARTEFACTS");
        if (base.isEmpty())
            base = QDir::tempPath() + QStringLiteral("/zrx-widget-shots");
        QString const path = base + QStringLiteral("/widgets");
        QDir().mkpath(path);
        std::printf("widget screenshots in %s\n", qPrintable(path));
        return path;
    }();
    return folder;
}

// Grabs the widget (its own paint code) and stores the picture as an artefact.
inline QImage Shoot(QWidget& w, QString const& name)
{
    QImage const image = w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    image.save(ArtefactFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

// Whether any pixel of the rectangle (clipped to the image) has a colour near c.
inline bool HasColourIn(QImage const& image, QRect r, QColor c, int tolerance = 40)
{
    r = r.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            QColor const p = image.pixelColor(x, y);
            if (p.alpha() > 0 && std::abs(p.red() - c.red()) <= tolerance &&
                std::abs(p.green() - c.green()) <= tolerance && std::abs(p.blue() - c.blue()) <= tolerance)
                return true;
        }
    return false;
}

} // namespace nControlTest
