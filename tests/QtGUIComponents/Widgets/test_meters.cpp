// The level meter: gains to lit lengths, the strips that are repainted, the style texts asked of
// the graphics factory, stepped and horizontal bars, and pictures of every style whose lit and
// unlit parts lie where the level says.
#include "ControlTestSupport.h"
#include "LogCapture.h"
#include "QtGUIComponents/Widgets/Meters/MeterWidget.h"

#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Records the regions of the paint events a widget gets.
class cPaintRecorder : public QObject
{
public:
    // Watches from construction on, so paints delivered earlier are not recorded. The widget is
    // not owned.
    explicit cPaintRecorder(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            mRegions << static_cast<QPaintEvent*>(e)->region();
        // Not consumed: the widget has to go on and paint.
        return false;
    }
    QList<QRegion> mRegions;
};

class Meter : public ::testing::Test
{
protected:
    // Runs before each test body, where the meters are built, since a widget needs the application
    // object first.
    void SetUp() override { nControlTest::EnsureGui(); }
};

TEST_F(Meter, GainsLightTheirShareOfTheBar)
{
    cMeterWidget m;
    m.Init(-15360, 0, cMeterWidget::METER_STYLE_DEFAULT, nullptr, 0);
    m.show();
    ASSERT_EQ(m.GetBasicMeter()->geometry(), QRect(1, 1, 3, 123));
    EXPECT_EQ(m.GetMaxPixels(), 123);
    // Lengths are cut, not rounded: -7680 is half of the range, and half of 123 is 61.5, giving
    // 61; -1 gives 122. Levels outside the range stop at 0 or 123, yet the MeterLevel property
    // keeps the value as passed, such as 500.
    struct { short level; int pixels; } const cases[] = {
        {-7680, 61}, {-15360, 0}, {-20000, 0}, {0, 123}, {500, 123}, {-32767, 0}, {-1, 122}};
    for (auto const& c : cases) {
        m.NewMeterValueLog(c.level, c.level);
        EXPECT_EQ(m.GetBasicMeter()->GetLevel(), c.pixels) << c.level;
        EXPECT_EQ(m.property("MeterLevel").toInt(), c.level);
    }
    // An empty range shows levels by the comparisons alone.
    m.SetMinAndMaxGain(-100, -100);
    m.NewMeterValueLog(-50, -50);
    EXPECT_EQ(m.GetBasicMeter()->GetLevel(), 123);
    m.NewMeterValueLog(-200, -200);
    EXPECT_EQ(m.GetBasicMeter()->GetLevel(), 0);

    cLogCapture log;
    cMeterWidget early;
    // A channel set before Init is reported as an error, so callers have to call Init first.
    early.SetStereoChannel(cMeterWidget::LEFT_CHANNEL);
    EXPECT_TRUE(log.HasError(QStringLiteral("SetScale() on cMeterWidget before Setup() (did you call SetStereo()?)")));
    EXPECT_EQ(early.minimumSizeHint(), QSize(2, 3));
    EXPECT_EQ(m.minimumSizeHint(), QSize(5, 3));

    // The meter drops the leading m from its own object name, while the inner bar keeps the full
    // name behind its prefix.
    m.SetName("mInputMeter");
    EXPECT_EQ(m.objectName(), QStringLiteral("InputMeter"));
    EXPECT_EQ(m.GetBasicMeter()->objectName(), QStringLiteral("BasicMeterWidget:mInputMeter"));
}

TEST_F(Meter, OnlyTheChangedStripIsRepainted)
{
    cMeterWidget m;
    m.resize(10, 102);
    // A range of 0 to 100 on a bar 100 pixels high makes one gain unit one pixel, so the strips
    // below can be read straight from the levels.
    m.Init(0, 100, cMeterWidget::METER_STYLE_DEFAULT, nullptr, 0);
    m.SetConnected(true);
    m.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
    cBasicMeterWidget* bar = m.GetBasicMeter();
    ASSERT_EQ(bar->height(), 100);
    m.NewMeterValueLog(10, 10);
    // Runs the repaint for level 10 before the spy and the recorder are attached, so both see only
    // later changes.
    QTest::qWait(0);
    QSignalSpy strips(bar, &cBasicMeterWidget::UpdateThisRect);
    cPaintRecorder paints(bar);
    m.NewMeterValueLog(20, 20);
    ASSERT_EQ(strips.count(), 1);
    // Rows count from the top, so levels 10 and 20 are rows 90 and 80. Both corners belong to the
    // rectangle, making it 11 rows high.
    EXPECT_EQ(strips.at(0).at(0).toRect(), QRect(QPoint(0, 80), QPoint(7, 90)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !paints.mRegions.isEmpty(); }, 5000));
    for (QRegion const& r : paints.mRegions)
        EXPECT_TRUE(QRegion(QRect(QPoint(0, 80), QPoint(7, 90))).contains(r.boundingRect())) << r.boundingRect().y();
    // Unchanged values ask for nothing.
    m.NewMeterValueLog(20, 20);
    EXPECT_EQ(strips.count(), 1);
    // Level and peak: the strip spans both.
    m.NewMeterValueLog(30, 60);
    // The old level and peak were both 20, row 80, and the new peak of 60 is row 40. The strip
    // runs from the highest to the lowest of old and new values.
    EXPECT_EQ(strips.at(1).at(0).toRect(), QRect(QPoint(0, 40), QPoint(7, 80)));

    // Levels from the metering thread: the strip is repainted on the GUI thread.
    strips.clear();
    paints.mRegions.clear();
    std::thread metering([&m] { m.NewMeterValueLog(50, 50); });
    metering.join();
    // Counted straight after the join, before any events are processed, so the request is emitted
    // during the call on the metering thread; the paint has to wait for the event loop.
    ASSERT_EQ(strips.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !paints.mRegions.isEmpty(); }, 5000));
    EXPECT_EQ(bar->GetLevel(), 50);
    // The level rises from 30 to 50 while the peak falls from 60 to 50. The strip has to reach row
    // 40 to wipe the old peak line, and row 70 to light the bar from the old level on.
    EXPECT_EQ(strips.at(0).at(0).toRect(), QRect(QPoint(0, 40), QPoint(7, 70)));

    // Horizontal bars dirty columns.
    cBasicMeterWidget horizontal;
    horizontal.resize(100, 6);
    horizontal.SetAlignment(cBasicMeterWidget::HORIZONTAL);
    horizontal.show();
    QSignalSpy columns(&horizontal, &cBasicMeterWidget::UpdateThisRect);
    horizontal.SetLevelInPixels(30);
    EXPECT_EQ(columns.at(0).at(0).toRect(), QRect(QPoint(0, 0), QPoint(30, 5)));
    // A hidden bar asks for nothing.
    horizontal.hide();
    horizontal.SetLevelInPixels(50);
    EXPECT_EQ(columns.count(), 1);
}

TEST_F(Meter, StyleTextsComposeTheRange)
{
    cMeterWidget m;
    m.Init(-15360, 0, cMeterWidget::METER_STYLE_DEFAULT, nullptr, 0);
    EXPECT_EQ(m.GetBackgroundStyleText(), QStringLiteral("METER_STYLE_DEFAULT"));
    EXPECT_EQ(m.GetActiveStyleText(), QStringLiteral("METER_STYLE_DEFAULT Mono Min:**-15360** Max:**0** ACTIVE_LINE_SCALE"));
    EXPECT_EQ(m.GetInactiveStyleText(), QStringLiteral("METER_STYLE_DEFAULT Mono Min:**-15360** Max:**0** INACTIVE_LINE_SCALE"));
    EXPECT_TRUE(m.UseDisplayValueNoBallistics());
    EXPECT_FALSE(m.GetBackground().isNull());
    EXPECT_EQ(m.GetBasicMeter()->GetActivePixmap().size(), QSize(3, 123));

    // Every case gets the range -100 to 0 and an offset of 10, and the text shows whether the
    // style applies it: GR stays at -100 to 0, GR_OFFSET becomes -90 to 10. Switching the display
    // state off turns the GR text into its GREY form, and SQUARE_GREEN says Mono even for the left
    // channel.
    struct { cMeterWidget::eMeterStyle style; cMeterWidget::eStereoChannel channel; bool display; char const* active; bool ballistics; } const cases[] = {
        {cMeterWidget::METER_STYLE_GR, cMeterWidget::MONO_CHANNEL, true, "GR_METER Mono Min:**-100** Max:**0** ACTIVE_LINE_SCALE", true},
        {cMeterWidget::METER_STYLE_GR_OFFSET, cMeterWidget::MONO_CHANNEL, true, "GR_METER Mono Min:**-90** Max:**10** ACTIVE_LINE_SCALE", true},
        {cMeterWidget::METER_STYLE_GR_OFFSET, cMeterWidget::MONO_CHANNEL, false, "GREY_GR_METER Mono Min:**-90** Max:**10** ACTIVE_LINE_SCALE", true},
        {cMeterWidget::METER_STYLE_DEFAULT_BALLISTICS, cMeterWidget::LEFT_CHANNEL, true, "METER_STEREO_STYLE_DEFAULT LEFT Min:**-90** Max:**10** ACTIVE_LINE_SCALE", true},
        {cMeterWidget::METER_STYLE_TINY, cMeterWidget::RIGHT_CHANNEL, true, "DEFAULT_TINY_STEREO_METER RIGHT Min:**-90** Max:**10** ACTIVE", false},
        {cMeterWidget::METER_STYLE_SQUARE_GREEN, cMeterWidget::LEFT_CHANNEL, true, "SQUARE_GREEN_METER Mono Min:**-90** Max:**10** ACTIVE", true},
        {cMeterWidget::METER_STYLE_SQUARE_RED_REVERSED, cMeterWidget::MONO_CHANNEL, true, "SQUARE_RED_METER Mono Min:**-100** Max:**0** ACTIVE_LINE_SCALE", true},
    };
    for (auto const& c : cases) {
        cMeterWidget s;
        s.SetDisplayStateToggle(c.display);
        s.Init(-100, 0, c.style, nullptr, 10);
        // Has to follow Init, because setting a channel on a meter that is not set up is an error.
        s.SetStereoChannel(c.channel);
        EXPECT_EQ(s.GetActiveStyleText(), QString::fromLatin1(c.active)) << c.style;
        EXPECT_EQ(s.UseDisplayValueNoBallistics(), !c.ballistics) << c.style;
    }
    cMeterWidget numbers;
    numbers.Init(-100, 0, cMeterWidget::METER_STYLE_DEFAULT, nullptr, 0);
    numbers.ShowScaleNumbers(true);
    QTest::qWait(0);
    EXPECT_EQ(numbers.GetActiveStyleText(), QStringLiteral("METER_STYLE_DEFAULT Mono Min:**-100** Max:**0** ACTIVE_NUMERICAL_SCALE"));
    // Scale numbers are still switched on here, but disabling the overlay wins: the text ends in
    // INACTIVE with no scale part.
    numbers.DisableOverlay(true);
    QTest::qWait(0);
    EXPECT_EQ(numbers.GetInactiveStyleText(), QStringLiteral("METER_STYLE_DEFAULT Mono Min:**-100** Max:**0** INACTIVE"));

    cLogCapture log;
    cMeterWidget unknown;
    // A value outside the known styles is reported and then treated as the default style, with the
    // offset of 5 still applied to the range: -95 to 5.
    unknown.Init(-100, 0, static_cast<cMeterWidget::eMeterStyle>(20), nullptr, 5);
    EXPECT_TRUE(log.HasError(QStringLiteral("Meter graphics NYI")));
    EXPECT_EQ(unknown.GetActiveStyleText(), QStringLiteral("METER_STYLE_DEFAULT Mono Min:**-95** Max:**5** ACTIVE_LINE_SCALE"));
    EXPECT_TRUE(unknown.UseDisplayValueNoBallistics());
}

// Whether each row (vertical) of the grabbed bar shows the active or the inactive pixmap.
void ExpectBarMatches(cBasicMeterWidget& bar, int lit, bool fromOrigin, QString const& name)
{
    QImage const shot = nControlTest::Shoot(bar, name);
    // Both pixmaps are brought to one format so that pixel values can be compared exactly.
    QImage const active = bar.GetActivePixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QImage const inactive = bar.GetInactivePixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    int const h = bar.height();
    // One column is compared, halfway across the narrower of bar and pixmap, so that it lies
    // inside both.
    int const x = std::min(bar.width(), active.width()) / 2;
    int mismatches = 0;
    for (int y = 0; y < h; ++y) {
        // A reversed bar lights what the level leaves over, from the top down: with 40 of 120 the
        // lit rows are 0 to 79, whereas a normal bar lights rows 80 to 119. Peak lines are not
        // expected here, so callers need a peak that draws none.
        bool const isLit = fromOrigin ? y >= h - lit : y < h - lit;
        QImage const& expected = isLit ? active : inactive;
        if (shot.pixel(x, y) != expected.pixel(x, y))
            ++mismatches;
    }
    EXPECT_EQ(mismatches, 0) << qPrintable(name);
}

TEST_F(Meter, SteppedAndHorizontalBars)
{
    short thresholds[] = {-4000, -2000, 0};
    cMeterWidget m;
    m.resize(4, 120);
    m.Init(-6000, 0, cMeterWidget::METER_STYLE_SQUARE_GREEN, nullptr, 0);
    m.SetStepped(3, thresholds, cBasicMeterWidget::VERTICAL);
    ASSERT_EQ(m.GetMaxPixels(), 120);
    // Three steps share 120 pixels, 40 each, and the level lights one step for each threshold it
    // has passed: -3000 is past -4000 only, giving 40, and -1000 is past two, giving 80.
    struct { short level; int pixels; } const steps[] = {{-5000, 0}, {-3000, 40}, {-1000, 80}, {100, 120}};
    for (auto const& s : steps) {
        m.NewMeterValueLog(s.level, -32767);
        EXPECT_EQ(m.GetBasicMeter()->GetLevel(), s.pixels) << s.level;
    }
    // No steps: every level full length.
    m.SetStepped(0, thresholds, cBasicMeterWidget::VERTICAL);
    m.NewMeterValueLog(-5500, -32767);
    EXPECT_EQ(m.GetBasicMeter()->GetLevel(), 120);

    // A stepped bar draws no peak line: not one left from continuous metering, and not the
    // one a reversed bar would draw at its far end.
    for (auto style : {cMeterWidget::METER_STYLE_SQUARE_GREEN, cMeterWidget::METER_STYLE_SQUARE_GREEN_REVERSED}) {
        cMeterWidget s;
        s.resize(4, 120);
        s.Init(-6000, 0, style, nullptr, 0);
        s.SetConnected(true);
        s.show();
        // Sent before stepping is switched on, so the bar holds a continuous level and a separate
        // peak. SetStepped must work out the level again by itself, since 40 pixels are expected
        // with no new value in between.
        s.NewMeterValueLog(-3000, -1000);
        s.SetStepped(3, thresholds, cBasicMeterWidget::VERTICAL);
        cBasicMeterWidget& bar = *s.GetBasicMeter();
        ExpectBarMatches(bar, 40, bar.GetFillFromOrigin(), QStringLiteral("meter-stepped-%1-40").arg(style));
        s.NewMeterValueLog(100, -32767);
        ExpectBarMatches(bar, 120, bar.GetFillFromOrigin(), QStringLiteral("meter-stepped-%1-120").arg(style));
    }

    cMeterWidget h;
    h.resize(125, 5);
    h.Init(-100, 0, cMeterWidget::METER_STYLE_DEFAULT, nullptr, 0);
    h.SetAlignment(cBasicMeterWidget::HORIZONTAL);
    h.SetMinAndMaxGain(-100, 0);
    EXPECT_EQ(h.GetMaxPixels(), 123);
    // Asked at the transposed size, turned to lie along the bar.
    EXPECT_EQ(h.GetBasicMeter()->GetActivePixmap().size(), QSize(123, 3));
    h.NewMeterValueLog(-50, -50);
    EXPECT_EQ(h.GetBasicMeter()->GetLevel(), 61);

    sMeterWidgetImages images;
    images.InactiveImage = QImage(4, 40, QImage::Format_RGB32);
    images.InactiveImage.fill(Qt::darkGray);
    images.ActiveImage = QImage(4, 40, QImage::Format_RGB32);
    images.ActiveImage.fill(Qt::green);
    cMeterWidget imaged;
    imaged.resize(125, 5);
    // Supplied images replace the factory graphics: there is no border and no background, the
    // widget paints itself opaque, and the 4 by 40 images end up covering the full 125 by 5.
    imaged.Init(-100, 0, cMeterWidget::METER_STYLE_DEFAULT, &images, 0);
    imaged.SetAlignment(cBasicMeterWidget::HORIZONTAL);
    imaged.SetMinAndMaxGain(-100, 0);
    EXPECT_EQ(imaged.GetInset(), 0);
    EXPECT_TRUE(imaged.testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_TRUE(imaged.GetBackground().isNull());
    EXPECT_EQ(imaged.GetBasicMeter()->GetActivePixmap().size(), QSize(125, 5));
}

// The bar's four layouts: where the lit part and the peak line are drawn, and that every pixel a
// level or peak change alters lies in a strip the bar asked to repaint (a partial repaint must
// not leave an old peak line behind or miss a new one).
TEST_F(Meter, BarLayoutsDrawTheirPeakInsideTheRepaintedStrip)
{
    struct cLayout
    {
        cBasicMeterWidget::eAlignment alignment;
        bool fromOrigin;
        char const* name;
        // Whether the pixel at offset i along the bar (x, or y from the top) shows the lit pixmap.
        bool (*lit)(int i, int length, int L, int P);
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in the
    // struct. All four draw a peak line only when peak and level differ. The reversed bars measure
    // the peak from the opposite end: level 30 with peak 80 lights rows 0 to 69 and row 80 on the
    // vertical one.
    cLayout const layouts[] = {
        {cBasicMeterWidget::VERTICAL, true, "vertical",
         [](int y, int h, int L, int P) { return y >= h - L || (P != L && y == h - P); }},
        {cBasicMeterWidget::VERTICAL, false, "vertical-reversed",
         [](int y, int h, int L, int P) { return y < h - L || (P != L && y == P); }},
        {cBasicMeterWidget::HORIZONTAL, true, "horizontal",
         [](int x, int, int L, int P) { return x < L || (P != L && x == P); }},
        {cBasicMeterWidget::HORIZONTAL, false, "horizontal-reversed",
         [](int x, int w, int L, int P) { return x >= L || (P != L && x == w - P); }},
    };
    // The order matters, as each entry is drawn over the one before it. The list moves the peak
    // away from the level, onto it and below it, and moves the level with the peak held still.
    struct { int level; int peak; } const changes[] = {
        {30, 50}, {30, 30}, {30, 70}, {30, 80}, {30, 85}, {40, 85}, {85, 85}, {40, 20}, {40, 25}, {90, 10}, {5, 5}};
    for (cLayout const& layout : layouts) {
        bool const vertical = layout.alignment == cBasicMeterWidget::VERTICAL;
        cBasicMeterWidget bar;
        bar.resize(vertical ? QSize(6, 100) : QSize(100, 6));
        QPixmap active(bar.size()), inactive(bar.size());
        active.fill(Qt::green);
        inactive.fill(Qt::darkGray);
        bar.SetPixmaps(inactive, active);
        bar.SetAlignment(layout.alignment);
        bar.SetFillFromOrigin(layout.fromOrigin);
        bar.SetDisconnected(false);
        bar.show();
        // The bar has to be visible, because a hidden one asks for no strips.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        QSignalSpy strips(&bar, &cBasicMeterWidget::UpdateThisRect);
        QImage before = bar.grab().toImage();
        for (auto const& c : changes) {
            // Keeps only the strips of the coming change; older ones could hide a strip that is
            // too small.
            strips.clear();
            bar.SetLevelAndPeakInPixels(c.level, c.peak);
            QImage const after = nControlTest::Shoot(
                bar, QStringLiteral("meter-bar-%1-%2-%3").arg(QLatin1String(layout.name)).arg(c.level).arg(c.peak));
            QRegion dirty;
            for (QList<QVariant> const& s : strips)
                dirty += s.at(0).toRect();
            int wrong = 0, unrepainted = 0;
            for (int i = 0; i < 100; ++i) {
                QPoint const at = vertical ? QPoint(3, i) : QPoint(i, 3);
                QRgb const expected = layout.lit(i, 100, c.level, c.peak) ? QColor(Qt::green).rgb() : QColor(Qt::darkGray).rgb();
                wrong += after.pixel(at) != expected;
                // Counts pixels that changed since the previous picture but lie in no requested
                // strip. The picture covers the whole bar and can look right even when the strip
                // was too small, so this needs its own count.
                unrepainted += after.pixel(at) != before.pixel(at) && !dirty.contains(at);
            }
            EXPECT_EQ(wrong, 0) << layout.name << " level " << c.level << " peak " << c.peak;
            EXPECT_EQ(unrepainted, 0) << layout.name << " level " << c.level << " peak " << c.peak;
            before = after;
        }
    }
}


TEST_F(Meter, PicturesOfEveryStyleLightWhereTheLevelSays)
{
    for (int style = 0; style < 14; ++style) {
        cMeterWidget m;
        m.resize(12, 125);
        m.Init(-15360, 0, static_cast<cMeterWidget::eMeterStyle>(style), nullptr, 0);
        m.SetConnected(true);
        m.show();
        // Level and peak are equal, so no peak line disturbs the comparison below.
        m.NewMeterValueLog(-7680, -7680);
        nControlTest::Shoot(m, QStringLiteral("meter-style-%1").arg(style));
        cBasicMeterWidget& bar = *m.GetBasicMeter();
        int const lit = bar.GetLevel();
        // Taken from the bar's own height because the border can differ between styles: a height
        // of 123 gives 61 and 125 gives 62.
        EXPECT_EQ(lit, static_cast<int>((bar.height() * 0.5f)));
        // Lit and unlit bars differ, or nothing would show the level.
        EXPECT_NE(bar.GetActivePixmap().toImage(), bar.GetInactivePixmap().toImage()) << style;
        ExpectBarMatches(bar, lit, bar.GetFillFromOrigin(), QStringLiteral("meter-bar-style-%1").arg(style));
    }
    // Disconnected: only the unlit bar, whatever the level.
    cMeterWidget off;
    off.Init(-15360, 0, cMeterWidget::METER_STYLE_DEFAULT, nullptr, 0);
    off.show();
    // On a connected meter this level would light 114 of 123 pixels. SetConnected was not called,
    // so 0 lit rows are expected.
    off.NewMeterValueLog(-1000, -1000);
    ExpectBarMatches(*off.GetBasicMeter(), 0, true, QStringLiteral("meter-disconnected"));
}

} // namespace
