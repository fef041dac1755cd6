// The "graphicsfactory" image provider: which painter a style reaches and with which text,
// the rows it answers itself, the size rules, the cache and concurrent requests.
#include "QtGUIComponents/Widgets/QMLFactoryImageProvider.h"

#include "QtGUIComponents/BasicGraphicsFactory.h"
#include "QtGUIComponents/QtGUIComponentsRegistration.h"
#include "QtGUIComponents/Widgets/GraphicsFactoryInterface.h"
#include "LogCapture.h"
#include "PainterChecks.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace test_image_provider {

using GF = cBasicGraphicsFactory;
using tCache = cGraphicsFactoryInterface<GF>;

namespace
{
// Tail appended to the meter styles below. It begins with a space, which parts it from the style
// word before it.
QString const kMeterRange = QStringLiteral(" Min:**-28159** Max:**7168**_ACTIVE");

// One style of each family, the painter it must reach and the text that painter must get.
struct sRoute
{
    // The style as it is requested from the provider, before any prefix is cut off.
    QString mStyle;
    // The painter's static function, called directly by the routing test to make the image to
    // compare with.
    PainterChecks::tPainter mPainter;
    QString mText;  // empty: the whole style
};

// Several rows guard the order of the prefix tests: LIST_SELECTION_HANDLE also begins with
// LIST_SELECTION, PROGRESS_BAR_BACKGROUND with PROGRESS_BAR, and ROTARY_DIAL with ROTARY. A new
// row needs a style not yet in the table, an image of exactly the requested size and a result that
// is cached, because the tests below compare sizes and expect one cache entry per row. Styles that
// break these rules belong in SpecialRows.
QVector<sRoute> Routes()
{
    // Two rows hand their painter less than the whole style: METER_BORDERED_BACKGROUND is cut off
    // but the space before LEFT stays, and BUTTON_ is cut off with its underscore.
    QString const meter = QStringLiteral("METER_STYLE_DEFAULT") + kMeterRange;
    return {
        {QStringLiteral("ICON_SETTINGS"), &GF::Icon::GetPixmap, {}},
        {QStringLiteral("CELL_STEREO"), &GF::Cell::GetPixmap, {}},
        {QStringLiteral("CELL_INACTIVE"), &GF::Cell::GetPixmap, {}},
        {QStringLiteral("METER_BORDERED_BACKGROUND LEFT"), &GF::MeterBorderedBackground::GetPixmap, QStringLiteral(" LEFT")},
        {QStringLiteral("TINY_METER") + kMeterRange, &GF::MeterGradient::GetPixmap, {}},
        {QStringLiteral("PEAK_HOLD_PEAK_BAND_METER") + kMeterRange, &GF::MeterGradient::GetPixmap, {}},
        {meter, &GF::ScaledMeter::GetPixmap, {}},
        {QStringLiteral("GR_METER NUMERICAL_SCALE") + kMeterRange, &GF::ScaledMeter::GetPixmap, {}},
        {QStringLiteral("GREY_HISTOGRAM") + kMeterRange, &GF::ScaledMeter::GetPixmap, {}},
        // A meter word anywhere wins over a later family's prefix.
        {QStringLiteral("BUTTON_GR_METER") + kMeterRange, &GF::ScaledMeter::GetPixmap, {}},
        {QStringLiteral("METER_STEREO_STYLE_DEFAULT RIGHT ") + kMeterRange, &GF::ScaledStereoMeter::GetPixmap, {}},
        {QStringLiteral("METER_SCALE LEFT") + kMeterRange, &GF::SeparateMeterScale::GetPixmap, {}},
        {QStringLiteral("BUTTON_BASIC_RED_RECT_BUTTON*ON**UP*"), &GF::ButtonPixmap::GetPixmap,
         QStringLiteral("BASIC_RED_RECT_BUTTON*ON**UP*")},
        {QStringLiteral("TAB_ACTIVE_TOP"), &GF::TabBackground::GetPixmap, {}},
        {QStringLiteral("ROTARY_DIAL*DEFAULT"), &GF::RotaryDial::GetPixmap, {}},
        {QStringLiteral("ROTARY*GLOW*BLUE*OFF*"), &GF::Rotary::GetPixmap, {}},
        {QStringLiteral("VALUE_ACTIVE"), &GF::ValueWidgetBase::GetPixmap, {}},
        {QStringLiteral("PANEL_MAIN"), &GF::Panel::GetPixmap, {}},
        {QStringLiteral("PAN_ACTIVE"), &GF::PanWidgetBase::GetPixmap, {}},
        {QStringLiteral("LIST_SELECTION_HANDLE"), &GF::ListSelectionWidgetHandle::GetPixmap, {}},
        {QStringLiteral("LIST_SELECTION"), &GF::ListSelectionWidgetBase::GetPixmap, {}},
        {QStringLiteral("LIST_ITEM_SELECTED"), &GF::ListboxItemBackground::GetPixmap, {}},
        {QStringLiteral("LIST_BOX_BACKGROUND_DEFAULT"), &GF::ListboxBackground::GetPixmap, {}},
        {QStringLiteral("FX_BUTTON_LOGO_OFF"), &GF::Icon::GetPixmap, {}},
        {QStringLiteral("COPY_INDICATOR_ICON"), &GF::Icon::GetPixmap, {}},
        {QStringLiteral("PASTE_INDICATOR_ICON"), &GF::Icon::GetPixmap, {}},
        {QStringLiteral("RESET_INDICATOR_ICON"), &GF::Icon::GetPixmap, {}},
        {QStringLiteral("WHITE_LOCK"), &GF::Icon::GetPixmap, {}},
        {QStringLiteral("LISTEN_INDICATOR_ICON"), &GF::Icon::GetPixmap, {}},
        {QStringLiteral("FADER_STYLE_DEFAULT KNOB"), &GF::FaderKnob::GetPixmap, {}},
        {QStringLiteral("FADER_STYLE_DEFAULT BACKGROUND"), &GF::FaderBackground::GetPixmap, {}},
        {QStringLiteral("EDITOR_ARROW_UP_ENABLED"), &GF::EditorArrow::GetPixmap, {}},
        {QStringLiteral("GLOW_EFFECT_ROTARY"), &GF::SelectionGlow::GetPixmap, {}},
        {QStringLiteral("LED GREEN*ON*"), &GF::LED::GetPixmap, {}},
        {QStringLiteral("RADIO_BUTTON *ON*"), &GF::RadioButton::GetPixmap, {}},
        {QStringLiteral("PROGRESS_BAR_BACKGROUND"), &GF::ProgressBarBackground::GetPixmap, {}},
        {QStringLiteral("PROGRESS_BAR"), &GF::ProgressBar::GetPixmap, {}},
        {QStringLiteral("PAGER_DOT"), &GF::FlickablePagerDot::GetPixmap, {}},
    };
}

// Gives each test its own provider and an empty cache. The cache is one instance for the whole
// process, so entries left by one test would otherwise upset the counts of the next.
class ImageProvider : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite paints anything.
    static void SetUpTestSuite() { PainterChecks::InitFonts(); }
    void SetUp() override { tCache::DeleteInstance(); }
    void TearDown() override { tCache::DeleteInstance(); }

    QImage Request(QString const& style, QSize requested, QSize* reported = nullptr)
    {
        // Stands in when the caller does not ask for the reported size, so the provider is given a
        // valid pointer either way.
        QSize sink(-7, -7);
        return mProvider.requestImage(style, reported != nullptr ? reported : &sink, requested);
    }
    cQMLFactoryImageProvider mProvider;
};
}

TEST_F(ImageProvider, IsAnAsynchronousImageProvider)
{
    EXPECT_EQ(mProvider.imageType(), QQmlImageProviderBase::Image);
    // With this flag the engine makes its requests on a thread other than the GUI's, which is why
    // the provider must bear the concurrent calls tested further down.
    EXPECT_TRUE(mProvider.flags() & QQmlImageProviderBase::ForceAsynchronousImageLoading);
}

TEST_F(ImageProvider, EveryFamilyReachesItsPainterAtTheRequestedSize)
{
    // The sides differ, so an image with width and height swapped would fail the size checks.
    QSize const requested(48, 96);
    for (sRoute const& route : Routes())
    {
        SCOPED_TRACE(route.mStyle.toStdString());
        QSize reported;
        QImage const image = Request(route.mStyle, requested, &reported);
        // Stops the test at a null image, since the comparisons below would say little about one.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), requested);
        EXPECT_EQ(reported, requested);
        // The direct call goes round the provider and its cache. The braces in the table make a
        // null QString, which selects the whole style; any other text is passed on as it stands.
        QImage const direct = route.mPainter(requested, route.mText.isNull() ? route.mStyle : route.mText);
        // QImage's == compares contents, so two separate paintings are equal as long as the
        // painter draws the same for the same input.
        EXPECT_TRUE(image == direct) << "not the image of the expected painter and text";
    }
}

TEST_F(ImageProvider, SpecialRows)
{
    // Cases that break the plain rule of "requested size, painted once, cached". Each row states
    // the whole outcome: null or not, reported size, format, corner pixel and whether an entry was
    // stored.
    struct
    {
        char const* mStyle;
        QSize mRequested;
        bool mNull;
        QSize mReported;  // (-7, -7): left as it was
        int mFormat;      // -1: any
        unsigned mPixel;  // checked at (0, 0) when not null
        // Whether the request leaves an entry behind. This is separate from mNull: the bordered
        // background at -1 x -1 gives a null image and is stored all the same.
        bool mCached;
    } const rows[] = {
        // Analyser bars: opaque, uncached; INACTIVE is tested before PEAK.
        {"GEQ_RTA INACTIVE PEAK", {6, 40}, false, {6, 40}, QImage::Format_RGB32, 0xFF000000u, false},
        {"GEQ_RTA PEAK", {6, 40}, false, {6, 40}, QImage::Format_RGB32, 0xFFFF0000u, false},
        {"BUTTON_GEQ_RTA", {6, 40}, false, {6, 40}, QImage::Format_RGB32, 0xFF00FF00u, false},
        // Sliders are always 40 x 20.
        {"SLIDER", {200, 50}, false, {40, 20}, -1, 0, true},
        // Icons are transparent at the requested size.
        {"COPY_INDICATOR_ICON", {16, 16}, false, {16, 16}, QImage::Format_ARGB32, 0x00000000u, true},
        // A fader style that names neither part: a null image, reported as 0 x 0.
        {"FADER_STYLE_DEFAULT", {30, 100}, true, {0, 0}, -1, 0, false},
        // Non-positive sizes without "BI_": null, the size untouched, nothing cached.
        {"PANEL_MAIN", {100, 0}, true, {-7, -7}, -1, 0, false},
        {"PANEL_MAIN", {-1, -1}, true, {-7, -7}, -1, 0, false},
        {"PANEL_MAIN", {0, 10}, true, {-7, -7}, -1, 0, false},
        // "BI_" skips the size test; the cache answers a zero side with null, and a negative
        // size reaches the painter (which answers null, stored like any painted image).
        {"BI_PANEL_MAIN", {0, 0}, true, {0, 0}, -1, 0, false},
        {"BI_METER_BORDERED_BACKGROUND", {-1, -1}, true, {0, 0}, -1, 0, true},
        {"BI_COPY_INDICATOR_ICON", {8, 8}, false, {8, 8}, QImage::Format_ARGB32, 0x00000000u, true},
    };
    for (auto const& row : rows)
    {
        SCOPED_TRACE(row.mStyle);
        // Emptied for each row, so the count below is exactly 0 or 1 and the PANEL_MAIN rows
        // cannot affect one another.
        tCache::DeleteInstance();
        // No row expects this value from a provider that writes a size, so finding it afterwards
        // shows that the size was left untouched.
        QSize reported(-7, -7);
        QImage const image = Request(QLatin1String(row.mStyle), row.mRequested, &reported);
        EXPECT_EQ(image.isNull(), row.mNull);
        EXPECT_EQ(reported, row.mReported);
        // Checked before null images are skipped, because whether they are stored matters too.
        EXPECT_EQ(tCache::Instance()->CachedCount(), row.mCached ? 1 : 0);
        if (row.mNull)
            continue;
        // The reported size must be that of the image and not of the request: a slider asked for
        // at 200 x 50 reports 40 x 20.
        EXPECT_EQ(image.size(), row.mReported);
        if (row.mFormat >= 0)
            EXPECT_EQ(image.format(), row.mFormat);
        // pixel() gives alpha in the top byte, and an RGB32 image reads as opaque there. Black is
        // thus 0xFF000000, while 0 means fully transparent.
        EXPECT_EQ(image.pixel(0, 0), row.mPixel);
        // For the icon rows one corner is not enough, so the whole image is checked.
        if (QByteArray(row.mStyle).contains("ICON"))
            EXPECT_TRUE(PainterChecks::FullyTransparent(image));
    }
}

TEST_F(ImageProvider, BIPrefixIsServedLikeTheStyleWithoutIt)
{
    QString const style = QStringLiteral("METER_STYLE_DEFAULT") + kMeterRange;
    QImage const plain = Request(style, QSize(10, 80));
    QImage const prefixed = Request(QStringLiteral("BI_") + style, QSize(10, 80));
    // Equal cache keys mean shared image data, not merely equal pixels. Both requests must
    // therefore end at one cache entry, which needs "BI_" to be removed before the entry is looked
    // up.
    EXPECT_EQ(plain.cacheKey(), prefixed.cacheKey());
}

TEST_F(ImageProvider, UnknownStyleIsAMagentaBlockAndAnError)
{
    // An unknown word, a known family in lower case and a lower-case family behind "BI_". The last
    // two show that styles are matched by case, with or without the prefix.
    for (char const* style : {"NO_SUCH_FAMILY", "rotary*glow*", "BI_panel"})
    {
        SCOPED_TRACE(style);
        // A new capture for each style, so an error logged for the one before cannot satisfy the
        // check.
        cLogCapture log;
        QSize reported;
        QImage const image = Request(QLatin1String(style), QSize(30, 20), &reported);
        EXPECT_EQ(reported, QSize(30, 20));
        ASSERT_EQ(image.size(), QSize(30, 20));
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
        // The steps of 19 and 29 visit only the first and last row and column, which are the four
        // corners of the 30 x 20 block. They have to change along with the requested size.
        for (int y = 0; y < 20; y += 19)
            for (int x = 0; x < 30; x += 29)
                EXPECT_EQ(image.pixel(x, y), 0xFFFF00FFu);
        // The logged style lacks the prefix: "BI_panel" is reported as "panel".
        QString const shown = QString::fromLatin1(style).startsWith(QLatin1String("BI_"))
                                  ? QString::fromLatin1(style).mid(3)
                                  : QString::fromLatin1(style);
        EXPECT_TRUE(log.HasError(QStringLiteral("Unhandled style in cQMLFactoryImageProvider: ") + shown));
        // The magenta block is not stored, so asking for the style again cannot be answered from
        // the cache.
        EXPECT_EQ(tCache::Instance()->CachedCount(), 0);
    }
}

TEST_F(ImageProvider, SecondRequestIsServedFromTheCache)
{
    QString const style = QStringLiteral("PANEL_MAIN");
    QImage const first = Request(style, QSize(120, 80));
    ASSERT_FALSE(first.isNull());
    // Looks straight into the cache, which shows that the entry is filed under the requested size
    // and the style text.
    QImage const stored = tCache::Instance()->FindCachedPixmap(QSize(120, 80), style);
    EXPECT_EQ(stored.cacheKey(), first.cacheKey());
    // Served, not painted: the very same image data comes back.
    QImage const second = Request(style, QSize(120, 80));
    // A fresh painting would have equal pixels but a different key, so comparing keys is what
    // tells a cache hit from a repaint.
    EXPECT_EQ(second.cacheKey(), first.cacheKey());
    EXPECT_EQ(tCache::Instance()->CachedCount(), 1);
    // Another size is another entry.
    EXPECT_NE(Request(style, QSize(121, 80)).cacheKey(), first.cacheKey());
    EXPECT_EQ(tCache::Instance()->CachedCount(), 2);
}

TEST_F(ImageProvider, ConcurrentRequestsFromSeveralThreads)
{
    // Reference images painted on one thread, then the same requests from six threads at once
    // against an empty cache.
    QVector<sRoute> const routes = Routes();
    // The copies keep their pixel data alive through QImage's sharing, so they outlast the
    // deletion of the cache below.
    QVector<QImage> reference;
    for (sRoute const& r : routes)
        reference << Request(r.mStyle, QSize(40, 60));
    // Without this the threads would merely read finished entries, and painting and storing at the
    // same time would go untested.
    tCache::DeleteInstance();

    // The workers only count mismatches, and the main thread checks the sum once they have all
    // been joined.
    std::atomic<int> wrong{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            // Holds each thread until all six exist, so that their requests overlap.
            while (!go)
                std::this_thread::yield();
            for (int round = 0; round < 3; ++round)
                for (int i = 0; i < routes.size(); ++i)
                {
                    // Each thread starts five routes after the one before it and wraps round. With
                    // 38 routes, thread 5 begins at 25 and reaches 0 at i = 13. Every thread still
                    // asks for each route once a round, but the threads mix different painters at
                    // any moment.
                    int const k = (i + t * 5) % routes.size();
                    QSize reported;
                    QImage const image = mProvider.requestImage(routes[k].mStyle, &reported, QSize(40, 60));
                    // Compared by content, because images painted after the cache was emptied have
                    // new cache keys.
                    if (!(image == reference[k]) || reported != QSize(40, 60))
                        ++wrong;
                }
        });
    go = true;
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
    // Threads that miss the same key together may both paint it, but they store it under one key,
    // so one entry per route remains.
    EXPECT_EQ(tCache::Instance()->CachedCount(), routes.size());
}

TEST_F(ImageProvider, InstalledInTheEngineUnderItsName)
{
    QQmlEngine engine;
    QtGUIComponents::InstallInEngine(engine);
    // The engine hands back a base-class pointer. The cast shows that the provider under this name
    // has the expected type, and the null check stops the test if there is none.
    auto* provider = dynamic_cast<cQMLFactoryImageProvider*>(engine.imageProvider(QStringLiteral("graphicsfactory")));
    ASSERT_NE(provider, nullptr);
    QtGUIComponents::InstallInEngine(engine);  // a second install keeps the one provider
    EXPECT_EQ(engine.imageProvider(QStringLiteral("graphicsfactory")), provider);
}

TEST_F(ImageProvider, QmlImagesLoadThroughTheEngine)
{
    // The engine calls the provider on its image-loading thread; an Image's sourceSize is the
    // requested size, and an Image without one asks with an invalid size and shows nothing.
    QQmlEngine engine;
    // Has to come before the component is created, since the images begin to load from their
    // sources at that point.
    QtGUIComponents::InstallInEngine(engine);
    QQmlComponent component(&engine);
    // The aliases make the three images readable from C++ as properties of the root item. The
    // document comes from this string, and the file URL only serves as its base address.
    component.setData("import QtQuick 2.15\n"
                      "Item {\n"
                      " property alias panel: panel\n property alias wrong: wrong\n property alias bare: bare\n"
                      " Image { id: panel; source: 'image://graphicsfactory/PANEL_MAIN'; sourceSize: Qt.size(50, 30) }\n"
                      " Image { id: wrong; source: 'image://graphicsfactory/NO_SUCH'; sourceSize: Qt.size(7, 5) }\n"
                      " Image { id: bare; source: 'image://graphicsfactory/PANEL_MAIN' }\n"
                      "}\n",
                      QUrl::fromLocalFile(QStringLiteral("/zrx-tests/provider.qml")));
    // Declared after the engine and the component, so the item tree is destroyed before them.
    std::unique_ptr<QObject> root(component.create());
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();
    // Reads an Image's status as a number: 0 is Null, 1 Ready, 2 Loading and 3 Error.
    auto status = [&](char const* name) { return root->property(name).value<QObject*>()->property("status").toInt(); };
    constexpr int kLoading = 2;
    // A finished image is delivered through this thread's event loop, so the test has to process
    // events while it waits. The round limit ends the wait if a load never finishes: 500 rounds of
    // up to about 10 ms of events and 2 ms of sleep come to roughly six seconds, and the checks
    // below then fail.
    for (int i = 0; i < 500 && (status("panel") == kLoading || status("wrong") == kLoading || status("bare") == kLoading); ++i)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    QObject* panel = root->property("panel").value<QObject*>();
    QObject* wrong = root->property("wrong").value<QObject*>();
    EXPECT_EQ(panel->property("status").toInt(), 1);  // Ready
    EXPECT_EQ(panel->property("implicitWidth").toReal(), 50.0);
    EXPECT_EQ(panel->property("implicitHeight").toReal(), 30.0);
    // An unknown style still yields an image, the block in the requested size of 7 x 5, so the
    // item takes its width from it.
    EXPECT_EQ(wrong->property("implicitWidth").toReal(), 7.0);
    EXPECT_NE(status("bare"), 1);  // a null image is no image
    // The engine's request ends in the same process-wide cache as a direct one, filed under the
    // source size and the part of the URL after the provider's name.
    EXPECT_FALSE(tCache::Instance()->FindCachedPixmap(QSize(50, 30), QStringLiteral("PANEL_MAIN")).isNull());
}

}  // namespace test_image_provider
