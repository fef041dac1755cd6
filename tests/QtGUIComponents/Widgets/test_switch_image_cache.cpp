// The caching switch image factory over a counting project factory: one drawing per size and
// style, shared sets, a cleared cache leaving old sets usable, a new factory after deletion;
// and an image set painted into a real widget where its margins and rotation say.
#include "QtGUIComponents/Widgets/SwitchImages.h"
#include "LogCapture.h"
#include "SwitchImageSupport.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace test_switch_image_cache {

TEST(SwitchImageCache, EachSizeAndStyleIsDrawnOnceAndShared)
{
    cCountingSwitchImageFactory project;
    cSwitchImageFactory* cache = cSwitchImageFactory::Instance();
    QString const red = QStringLiteral("BASIC_RED_RECT_BUTTON");
    QString const blue = QStringLiteral("BASIC_BLUE_RECT_BUTTON");

    cSwitchImages* a = cache->GetSwitchImages(QSize(40, 20), red);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache->GetSwitchImages(QSize(40, 20), red), a);
    EXPECT_EQ(project.mDraws, 1);
    EXPECT_NE(cache->GetSwitchImages(QSize(41, 20), red), a);
    EXPECT_NE(cache->GetSwitchImages(QSize(40, 20), blue), a);
    EXPECT_NE(cache->GetSwitchImages(QSize(20, 40), red), a);
    EXPECT_EQ(project.mDraws, 4);
    EXPECT_EQ(cache->GetDefaultNumberOfSwitchStates(red), 2);

    // Forgotten, not destroyed: the old set still reads, a new request draws anew.
    QImage const before = a->GetUpPixmap(1);
    cache->ClearCache();
    EXPECT_EQ(cache->GetSwitchImagesByKey(QSize(40, 20), red), nullptr);
    cSwitchImages* b = cache->GetSwitchImages(QSize(40, 20), red);
    EXPECT_NE(b, a);
    EXPECT_EQ(project.mDraws, 5);
    EXPECT_EQ(a->GetUpPixmap(1), before);

    cSwitchImageFactory::DeleteInstance();
    cSwitchImageFactory* fresh = cSwitchImageFactory::Instance();
    EXPECT_EQ(fresh->CachedCount(), 0);
    fresh->GetSwitchImages(QSize(40, 20), red);
    EXPECT_EQ(project.mDraws, 6);
}

TEST(SwitchImageCache, ConcurrentFirstCallsMakeOneFactory)
{
    cSwitchImageFactory::DeleteInstance();
    std::vector<cSwitchImageFactory*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&seen, i] { seen[i] = cSwitchImageFactory::Instance(); });
    for (auto& t : threads)
        t.join();
    for (auto* f : seen)
        EXPECT_EQ(f, seen[0]);
    cSwitchImageFactory::DeleteInstance();
}

TEST(SwitchImageCache, WithoutAProjectFactoryThereAreNoImagesAndAnError)
{
    cCountingSwitchImageFactory project;  // restores whatever was there
    gProjectSwitchImageFactory = nullptr;
    cLogCapture log;
    EXPECT_EQ(cSwitchImageFactory::Instance()->GetSwitchImages(QSize(40, 20), "BASIC_RED_RECT_BUTTON"), nullptr);
    EXPECT_EQ(log.ErrorCount("No project switch image factory installed"), 1);
    gProjectSwitchImageFactory = &project;
}

namespace {
// Paints a set the way a switch does, in its own paintEvent.
class cImagePainter : public QWidget
{
public:
    cImagePainter(cSwitchImages& images)
        : mImages(images)
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::blue);
        setPalette(p);
    }
    void paintEvent(QPaintEvent*) override { mImages.Paint(this, mState, mDisplay, 2, 3, 4, 5, mRotate); }

    cSwitchImages& mImages;
    UBYTE mState = 1;
    cSwitchImages::eDisplayState mDisplay = cSwitchImages::DISPLAY_DOWN;
    bool mRotate = false;
};

QImage Solid(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// The smallest rectangle of red pixels in the grab.
QRect RedArea(QImage const& grab)
{
    QRect area;
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x)
            if (QColor(grab.pixel(x, y)) == QColor(Qt::red))
                area |= QRect(x, y, 1, 1);
    return area;
}
} // namespace

TEST(SwitchImagePaint, TheImageFillsTheWidgetLessItsMarginsTurnedWhenAsked)
{
    cSwitchImages images(2);
    images.SetPixmap(1, cSwitchImages::DISPLAY_DOWN, Solid(QSize(33, 14), Qt::red));
    images.SetPixmap(0, cSwitchImages::DISPLAY_UP, Solid(QSize(33, 14), Qt::green));
    cImagePainter widget(images);
    widget.resize(41, 21);

    QImage grab = widget.grab().toImage();
    // Left 5, top 2, right 3, bottom 4.
    EXPECT_EQ(RedArea(grab), QRect(5, 2, 41 - 5 - 3, 21 - 2 - 4));

    widget.mRotate = true;
    grab = widget.grab().toImage();
    // Turned a quarter clockwise about the top-right corner: the target (top, left, h - t - b,
    // w - l - r) in the turned frame lands at x from w - (left + target height) to w - left.
    int const targetW = 21 - 2 - 4, targetH = 41 - 5 - 3;
    EXPECT_EQ(RedArea(grab), QRect(41 - 5 - targetH, 2, targetH, targetW));
}

TEST(SwitchImagePaint, BadArgumentsAreReportedAndDrawNothing)
{
    cSwitchImages images(2);
    images.SetPixmap(1, cSwitchImages::DISPLAY_DOWN, Solid(QSize(4, 4), Qt::red));
    cImagePainter widget(images);
    widget.setObjectName("Probe");
    widget.resize(20, 20);
    cLogCapture log;
    widget.mState = 2;
    EXPECT_TRUE(RedArea(widget.grab().toImage()).isEmpty());
    EXPECT_EQ(log.ErrorCount("cSwitchImages::Paint: mNumberOfStates: 2,  StateIndex: 2,  DisplayState: 1,  Probe"),
              1);
    images.Paint(nullptr, 0, cSwitchImages::DISPLAY_UP, 0, 0, 0, 0, false);
    EXPECT_EQ(log.ErrorCount("DisplayState: 0,  NULL"), 1);

    // Overwriting an image is allowed but reported; a file that does not load gives a null one.
    images.SetPixmapFromFile(1, cSwitchImages::DISPLAY_DOWN, "/nonexistent/none.png");
    EXPECT_EQ(log.ErrorCount("where a Pixmap already exists"), 1);
    EXPECT_TRUE(images.GetDownPixmap(1).isNull());
}

} // namespace test_switch_image_cache
