// Meter clip item: the band's vertices for square and rounded items, the guards against
// degenerate sizes and radii, the property rules, and the band drawn by the scene graph.
#include "QtGUIComponents/qml/MeterClipItem.h"

#include "QtGUIComponents/QtGUIComponentsRegistration.h"
#include "LogCapture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QSGGeometry>
#include <QSGGeometryNode>
#include <QSGOpacityNode>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace test_meter_clip_item {

namespace
{
struct sClip
{
    cMeterClipItem mItem;
    QSGGeometry mGeometry{QSGGeometry::defaultAttributes_ColoredPoint2D(), 0};

    sClip(float w, float h, float clip, float radius, bool invert = false)
    {
        mItem.setWidth(w);
        mItem.setHeight(h);
        mItem.SetClipHeight(clip);
        mItem.SetRadius(radius);
        mItem.SetInvertY(invert);
        mItem.SetColor(QColor(0, 0, 0, 255));
        mItem.RecalculateGeometry(&mGeometry);
    }
    int Count() const { return mGeometry.vertexCount(); }
    QSGGeometry::ColoredPoint2D const& V(int i) const
    {
        return const_cast<QSGGeometry&>(mGeometry).vertexDataAsColoredPoint2D()[i];
    }
};

// An item whose paint node can be asked for directly.
class cOpenClipItem : public cMeterClipItem
{
public:
    using cMeterClipItem::updatePaintNode;
};
}

TEST(MeterClipItem, SquareBand)
{
    sClip const flat(10, 100, 0, 0);
    ASSERT_EQ(flat.Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(flat.V(i).y, 0.0f);  // all on one line: nothing drawn

    sClip const tall(10, 100, 120, 0);  // not limited to the item
    EXPECT_EQ(tall.V(0).y, 0.0f);
    EXPECT_EQ(tall.V(3).x, 10.0f);
    EXPECT_EQ(tall.V(3).y, 120.0f);

    sClip const inverted(10, 100, 30, 0, true);
    EXPECT_EQ(inverted.V(0).y, 70.0f);
    EXPECT_EQ(inverted.V(2).y, 100.0f);

    // A radius below 0.1 has no defined segment count: drawn square.
    sClip const tiny(10, 100, 30, 0.05f);
    EXPECT_EQ(tiny.Count(), 4);
    EXPECT_FALSE(tiny.mItem.IsGeometryDirty());
}

TEST(MeterClipItem, RoundedBandStaysInsideTheItem)
{
    // Radius 10 on an 8-pixel-wide item is drawn with 4: three segments per quarter circle.
    sClip const clip(8, 100, 40, 10);
    ASSERT_EQ(clip.Count(), 12 * 4 + 6);
    int const body = 4 * 4;
    for (int i = 0; i < body; ++i)
    {
        EXPECT_GE(clip.V(i).x, 0.0f);
        EXPECT_LE(clip.V(i).x, 8.0f);
        EXPECT_GE(clip.V(i).y, 0.0f);
        EXPECT_LE(clip.V(i).y, 40.0f);  // clamped to the clip line
        EXPECT_EQ(clip.V(i).a, 255);
    }
    EXPECT_EQ(clip.V(0).x, 4.0f);  // the top-left corner arc starts at (r, 0)
    EXPECT_EQ(clip.V(0).y, 0.0f);
    // The joins repeat the last body vertex and vertex 1; the ring closes on its first pair.
    EXPECT_EQ(clip.V(body).x, clip.V(body - 1).x);
    EXPECT_EQ(clip.V(body + 3).y, clip.V(1).y);
    EXPECT_EQ(clip.V(clip.Count() - 2).x, clip.V(body + 4).x);
    EXPECT_EQ(clip.V(clip.Count() - 1).x, clip.V(body + 5).x);
    // Feather vertices fade out and lie at most 0.75 pixels outside the band.
    for (int i = body + 5; i < clip.Count() - 2; i += 2)
    {
        EXPECT_EQ(clip.V(i).a, 0);
        EXPECT_GE(clip.V(i).x, -0.76f);
        EXPECT_LE(clip.V(i).x, 8.76f);
        EXPECT_GE(clip.V(i).y, -0.76f);
        EXPECT_LE(clip.V(i).y, 40.76f);
    }

    sClip const inverted(8, 100, 40, 3, true);
    for (int i = 0; i < 4 * (inverted.Count() - 6) / 12; ++i)
    {
        EXPECT_GE(inverted.V(i).y, 60.0f);
        EXPECT_LE(inverted.V(i).y, 100.0f);
    }
}

TEST(MeterClipItem, DegenerateBandsStayFinite)
{
    // A zero clip height puts every outline point on one line (coinciding neighbours); an item
    // narrower than 0.2 pixels limits the radius below 0.1.
    for (auto const& c : {std::make_tuple(20.f, 100.f, 0.f, 5.f), std::make_tuple(0.15f, 100.f, 50.f, 5.f),
                          std::make_tuple(20.f, 100.f, 500.f, 50.f)})
    {
        sClip const clip(std::get<0>(c), std::get<1>(c), std::get<2>(c), std::get<3>(c));
        ASSERT_GT(clip.Count(), 0);
        for (int i = 0; i < clip.Count(); ++i)
        {
            EXPECT_TRUE(std::isfinite(clip.V(i).x));
            EXPECT_TRUE(std::isfinite(clip.V(i).y));
        }
    }
    // No area: no vertices, and the geometry stays dirty.
    sClip const empty(0, 100, 10, 2);
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_TRUE(empty.mItem.IsGeometryDirty());
}

TEST(MeterClipItem, PropertiesAndPremultipliedColour)
{
    cMeterClipItem item;
    int changes = 0;
    QObject::connect(&item, &cMeterClipItem::colorChanged, [&] { ++changes; });
    QObject::connect(&item, &cMeterClipItem::radiusChanged, [&] { ++changes; });
    EXPECT_EQ(item.GetColor(), QColor(Qt::white));
    item.SetColor(QColor(Qt::white));
    item.SetRadius(0);
    EXPECT_EQ(changes, 0);
    item.SetRadius(-3);
    EXPECT_EQ(item.GetRadius(), 0.0f);
    EXPECT_EQ(changes, 0);
    item.SetRadius(2);
    item.SetColor(QColor(0, 0, 255, 128));
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(item.IsGeometryDirty());

    item.setWidth(10);
    item.setHeight(10);
    QSGGeometry geometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0);
    item.RecalculateGeometry(&geometry);
    QSGGeometry::ColoredPoint2D const v = geometry.vertexDataAsColoredPoint2D()[0];
    EXPECT_EQ(v.b, 128);  // 255 at alpha 128, premultiplied for the scene graph's blending
    EXPECT_EQ(v.a, 128);
    EXPECT_FALSE(item.IsGeometryDirty());
    item.setHeight(20);
    EXPECT_TRUE(item.IsGeometryDirty());

    QSGGeometry::ColoredPoint2D p[3];
    p[0].set(0, 0, 1, 2, 3, 255);
    p[1].set(0, 0, 1, 2, 3, 255);
    p[2].set(0, 0, 1, 2, 3, 255);
    QSGGeometry::ColoredPoint2D const same = cMeterClipItem::GetAntialiasPoint(p[0], p[1], p[2]);
    EXPECT_EQ(same.x, 0.0f);  // no direction to feather along: the point itself, faded
    EXPECT_EQ(same.a, 0);
}

TEST(MeterClipItem, PaintNodeIsBuiltOnceAndAForeignNodeIsRefused)
{
    cOpenClipItem item;
    item.setWidth(10);
    item.setHeight(50);
    item.SetClipHeight(20);
    std::unique_ptr<QSGNode> node(item.updatePaintNode(nullptr, nullptr));
    ASSERT_EQ(node->type(), QSGNode::GeometryNodeType);
    auto* geometryNode = static_cast<QSGGeometryNode*>(node.get());
    EXPECT_EQ(geometryNode->geometry()->drawingMode(), QSGGeometry::DrawTriangleStrip);
    EXPECT_EQ(geometryNode->geometry()->vertexCount(), 4);
    EXPECT_EQ(item.updatePaintNode(node.get(), nullptr), node.get());

    cLogCapture log;
    QSGOpacityNode foreign;
    EXPECT_EQ(item.updatePaintNode(&foreign, nullptr), &foreign);
    EXPECT_TRUE(log.HasError("Could not get geometry node"));
}

namespace {

// Drawn by the scene graph: needs OpenGL, which the offscreen platform has only with an X
// server, so the parent test runs this one in a child process under a private Xvfb. It is a
// case only in that child: elsewhere it is not registered at all.
void DrawTheBand()
{
    QtGUIComponents::RegisterQmlTypes();
    QQuickView view;
    view.setColor(Qt::red);
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString const file = dir.filePath(QStringLiteral("clip.qml"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("import QtQuick 2.15\nimport TWQml 1.0\n"
                "Item { width: 160; height: 100\n"
                " MeterClipItem { x: 0; width: 40; height: 100; color: 'blue'; clipHeight: 30 }\n"
                " MeterClipItem { x: 60; width: 40; height: 100; color: 'blue'; clipHeight: 30; radius: 8; invertY: true }\n"
                " MeterClipItem { x: 120; width: 40; height: 100; color: '#800000ff'; clipHeight: 100 }\n"
                "}\n");
    }
    view.setSource(QUrl::fromLocalFile(file));
    ASSERT_EQ(view.status(), QQuickView::Ready);
    view.show();
    QImage image;
    for (int i = 0; i < 50 && image.isNull(); ++i)
    {
        QCoreApplication::processEvents();
        image = view.grabWindow();
    }
    ASSERT_EQ(image.size(), QSize(160, 100));
    QRgb const blue = qRgb(0, 0, 255);
    QRgb const red = qRgb(255, 0, 0);
    auto at = [&](int x, int y) { return image.pixel(x, y) | 0xFF000000u; };
    // Square, from the top down to 30.
    EXPECT_EQ(at(20, 1), blue);
    EXPECT_EQ(at(20, 28), blue);
    EXPECT_EQ(at(20, 31), red);
    EXPECT_EQ(at(20, 90), red);
    // Rounded and inverted: from 70 to the bottom, flat at the clip line, rounded corners.
    EXPECT_EQ(at(80, 68), red);
    EXPECT_EQ(at(80, 72), blue);
    EXPECT_EQ(at(60, 80), blue);
    EXPECT_EQ(at(80, 99), blue);
    EXPECT_EQ(at(60, 99), red);
    EXPECT_EQ(at(99, 99), red);
    // Half-transparent blue over red: blended, not brightened.
    QColor const mixed = QColor::fromRgb(at(140, 50));
    EXPECT_NEAR(mixed.red(), 127, 4);
    EXPECT_NEAR(mixed.blue(), 128, 4);
    image.save(dir.filePath(QStringLiteral("clip.png")));
}

class cDrawTheBand : public ::testing::Test
{
    void TestBody() override { DrawTheBand(); }
};

bool const gChildCaseRegistered = !qEnvironmentVariableIsEmpty("ZRX_CLIP_RENDER_CHILD") &&
                                  ::testing::RegisterTest("MeterClipRender", "ChildDrawsTheBand", nullptr, nullptr,
                                                          __FILE__, __LINE__, [] { return new cDrawTheBand; }) != nullptr;

} // namespace

TEST(MeterClipRender, UnderXvfb)
{
    QString const xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    ASSERT_FALSE(xvfbRun.isEmpty()) << "xvfb-run is not installed (package xvfb)";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZRX_CLIP_RENDER_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 320x240x24 -nolisten tcp"),
                          QCoreApplication::applicationFilePath(),
                          QStringLiteral("--gtest_filter=MeterClipRender.ChildDrawsTheBand")});
    ASSERT_TRUE(child.waitForStarted(5000));
    if (!child.waitForFinished(90000))
    {
        child.kill();
        child.waitForFinished(5000);
        FAIL() << "child did not finish";
    }
    QString const output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

}  // namespace test_meter_clip_item
