// The graphs' shape under the software scene graph (the program's choice without a graphics
// device): a shape wholly outside its clip, as a graph of a list row below the visible rows,
// paints nothing outside the clip, while a shape partly inside shows only that part. The scene
// graph hands the first an empty clip region, which Qt's shape node took for no clip at all:
// its curve stayed painted over the status bar below the list.
#include "SystemManager/PEQ/PEQRegistration.h"

#include <QCoreApplication>
#include <QFile>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test_graph_shape_clip {

namespace
{
// What the window shows: the software scene graph draws only into the window's backing store,
// which the screen hands out.
QImage Shown(QQuickView& view)
{
    QImage image;
    for (int i = 0; i < 100 && (image.isNull() || image.size() != view.size()); ++i) {
        QCoreApplication::processEvents();
        if (view.screen())
            image = view.screen()->grabWindow(view.winId()).toImage();
    }
    return image;
}
}

TEST(GraphShapeClip, AShapeOutsideItsClipPaintsNothingThere)
{
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    PEQ::RegisterQmlTypes();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString const file = dir.filePath(QStringLiteral("clip.qml"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("import QtQuick 2.15\nimport QtQuick.Shapes 1.15\nimport Brindlet 1.0\n"
                "Rectangle { width: 200; height: 200; color: 'black'\n"
                " property alias outside: outside\n"
                " property alias straddling: straddling\n"
                " Item { width: 200; height: 80; clip: true\n"
                "  GraphShape { id: outside; x: 20; y: 120; width: 100; height: 60\n"
                "   ShapePath { fillColor: 'red'; strokeColor: 'red'; startX: 0; startY: 0\n"
                "    PathLine { x: 100; y: 0 } PathLine { x: 100; y: 60 } PathLine { x: 0; y: 60 } } }\n"
                "  GraphShape { id: straddling; x: 140; y: 50; width: 40; height: 60\n"
                "   ShapePath { fillColor: 'lime'; strokeColor: 'lime'; startX: 0; startY: 0\n"
                "    PathLine { x: 40; y: 0 } PathLine { x: 40; y: 60 } PathLine { x: 0; y: 60 } } }\n"
                " }\n"
                "}\n");
    }
    QQuickView view;
    view.setSource(QUrl::fromLocalFile(file));
    ASSERT_EQ(view.status(), QQuickView::Ready);
    view.show();
    QObject* outside = view.rootObject()->property("outside").value<QObject*>();
    QObject* straddling = view.rootObject()->property("straddling").value<QObject*>();
    ASSERT_NE(outside, nullptr);
    ASSERT_NE(straddling, nullptr);
    QRgb const black = qRgb(0, 0, 0);
    // The first frame, and frames in which the shapes changed (a row's curve updated).
    for (int round = 0; round < 4; ++round) {
        if (round > 0) {
            outside->setProperty("opacity", round % 2 ? 0.9 : 1.0);
            straddling->setProperty("opacity", round % 2 ? 0.9 : 1.0);
            outside->setProperty("x", 20 + round);
        }
        QImage const image = Shown(view);
        ASSERT_EQ(image.size(), QSize(200, 200)) << round;
        auto at = [&](int x, int y) { return image.pixel(x, y) | 0xFF000000u; };
        EXPECT_EQ(at(60, 150), black) << "the shape outside its clip painted below it, round " << round;
        EXPECT_EQ(at(160, 100), black) << "a shape painted past its clip, round " << round;
        EXPECT_EQ(qGreen(at(160, 70)) > 200 && qRed(at(160, 70)) < 60, true)
            << "the part inside the clip is missing, round " << round << ": " << std::hex << at(160, 70);
    }
}

} // namespace test_graph_shape_clip
