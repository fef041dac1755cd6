// Switch image factory: two states per style, each image drawn by the button painter from
// the texts the widget library's switches rely on, shared through the image cache.
#include "QtGUIComponents/BasicSwitchImageFactory.h"

#include "QtGUIComponents/BasicGraphicsFactory.h"
#include "QtGUIComponents/Widgets/GraphicsFactoryInterface.h"
#include "LogCapture.h"
#include "PainterChecks.h"

#include <QLinearGradient>
#include <gtest/gtest.h>

#include <memory>

namespace test_switch_image_factory {

using tCache = cGraphicsFactoryInterface<cBasicGraphicsFactory>;

namespace
{
// Checks the images a switch is drawn from, from the factory's style texts down to the brushes.
// The factory tests share this fixture, which deletes the image cache around each test, because
// they compare exact cache counts and look up the cached images by size and text. The slot
// container cSwitchImages and the brush maker sFillStyle are then tested on their own, without
// fixture or cache. Errors are observed through a cLogCapture that is created before the call that
// may log.
class SwitchImageFactory : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite, while the cache is reset around each single
    // test.
    static void SetUpTestSuite() { PainterChecks::InitFonts(); }
    // Without this, images left by an earlier test would be counted too and the exact count of 6
    // below would depend on the test order.
    void SetUp() override { tCache::DeleteInstance(); }
    // Deleted again afterwards so that tests of other suites in the same process do not find these
    // images.
    void TearDown() override { tCache::DeleteInstance(); }
    cBasicSwitchImageFactory mFactory;
};
}

TEST_F(SwitchImageFactory, GreenButtonHasTwoStatesFromTheButtonTexts)
{
    QSize const size(60, 30);
    QString const style = QStringLiteral("BASIC_GREEN_RECT_BUTTON");
    cLogCapture log;
    // The factory returns a raw pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<cSwitchImages> images(mFactory.GetSwitchImages(size, style));
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->GetNumberOfStates(), 2);
    EXPECT_FALSE(log.HasError("Unhandled Style"));
    EXPECT_FALSE(log.HasError("SetPixmap"));

    struct
    {
        int mState;
        cSwitchImages::eDisplayState mDisplay;
        // Appended to the style to form the text the image is cached under, leading space
        // included. State 1 held down gives "BASIC_GREEN_RECT_BUTTON *State:1*DOWN*"; the normal
        // display adds no word of its own.
        char const* mSuffix;
    } const expected[] = {
        {0, cSwitchImages::eNormal, " *OFF*"},          {0, cSwitchImages::eDown, " *OFF*DOWN*"},
        {0, cSwitchImages::eDisabled, " *OFF*DISABLED*"}, {1, cSwitchImages::eNormal, " *State:1*"},
        {1, cSwitchImages::eDown, " *State:1*DOWN*"},     {1, cSwitchImages::eDisabled, " *State:1*DISABLED*"},
    };
    for (auto const& slot : expected)
    {
        SCOPED_TRACE(slot.mSuffix);
        QImage const image = images->GetPixmap(slot.mState, slot.mDisplay);
        // Has to stop the test here: null QImages all have the cache key 0, so two missing images
        // would pass as the same one in the comparison below.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), size);
        // The very image the cache holds for that text.
        QImage const stored = tCache::Instance()->FindCachedPixmap(size, style + QLatin1String(slot.mSuffix));
        // Equal keys mean that both QImage objects share one pixel buffer. An image painted a
        // second time with identical pixels would have another key.
        EXPECT_EQ(image.cacheKey(), stored.cacheKey());
    }
    // Two states times three display states make 6, and the lookups in the loop added no entry.
    EXPECT_EQ(tCache::Instance()->CachedCount(), 6);

    // A second call makes a new object over the same shared images and paints nothing.
    std::unique_ptr<cSwitchImages> again(mFactory.GetSwitchImages(size, style));
    // The first object is still alive, so its address cannot have been reused and different
    // pointers do prove a second object.
    EXPECT_NE(again.get(), images.get());
    EXPECT_EQ(again->GetPixmap(1, cSwitchImages::eDown).cacheKey(), images->GetPixmap(1, cSwitchImages::eDown).cacheKey());
    EXPECT_EQ(tCache::Instance()->CachedCount(), 6);
}

TEST_F(SwitchImageFactory, StateCounts)
{
    struct
    {
        char const* mStyle;
        // False means that the "Unhandled Style" error is expected. The rows show that the match
        // depends on case, and that text after the known name, as in the _WIDE row, is accepted.
        bool mKnown;
    } const cases[] = {
        {"BASIC_GREY_RECT_BUTTON", true},   {"BASIC_YELLOW_RECT_BUTTON", true}, {"BASIC_RED_RECT_BUTTON", true},
        {"BASIC_BLUE_RECT_BUTTON", true},   {"BASIC_GREEN_RECT_BUTTON_WIDE", true},
        {"basic_green_rect_button", false}, {"ROTARY", false},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.mStyle);
        cLogCapture log;
        // The answer is 2 for unknown styles as well, so only the log tells a known style from an
        // unknown one.
        EXPECT_EQ(mFactory.GetDefaultNumberOfSwitchStates(QLatin1String(c.mStyle)), 2);
        // Comparing with !mKnown checks both directions: the error appears for an unknown style
        // and stays away for a known one.
        EXPECT_EQ(log.HasError(QStringLiteral("Unhandled Style: ") + QLatin1String(c.mStyle)), !c.mKnown);
    }
}

TEST_F(SwitchImageFactory, UnknownStyleAndZeroSize)
{
    {
        cLogCapture log;
        // An unknown style still yields an object with two states, whose six slots all read as
        // null images.
        std::unique_ptr<cSwitchImages> images(mFactory.GetSwitchImages(QSize(60, 30), QStringLiteral("NOT_A_BUTTON")));
        EXPECT_EQ(images->GetNumberOfStates(), 2);
        EXPECT_TRUE(log.HasError("Unhandled Style: NOT_A_BUTTON"));
        for (int state = 0; state < 2; ++state)
            for (auto d : {cSwitchImages::eNormal, cSwitchImages::eDown, cSwitchImages::eDisabled})
                EXPECT_TRUE(images->GetPixmap(state, d).isNull());
    }
    // The null images of the unknown style are stored like any painted image.
    int const stored = tCache::Instance()->CachedCount();
    // A known style with zero width. The count is compared with the one taken just before, not
    // with 0, because the block above has already left entries in the cache.
    std::unique_ptr<cSwitchImages> flat(mFactory.GetSwitchImages(QSize(0, 30), QStringLiteral("BASIC_RED_RECT_BUTTON")));
    EXPECT_TRUE(flat->GetPixmap(0, cSwitchImages::eNormal).isNull());
    EXPECT_EQ(tCache::Instance()->CachedCount(), stored);  // a zero side stores nothing
}

TEST(SwitchImages, SlotsAreReportedWhenOverwrittenOrOutOfRange)
{
    // Two states, so 0 and 1 are the valid state numbers.
    cSwitchImages images(2);
    QImage one(4, 4, QImage::Format_ARGB32);
    // A QImage made from a size and a format starts with undefined pixels, so it is filled before
    // a pixel is compared.
    one.fill(Qt::red);
    cLogCapture log;
    images.SetPixmap(1, cSwitchImages::eDisabled, one);
    EXPECT_TRUE(log.Errors().isEmpty());
    // The error is about the slot being taken, not about the content: it comes even though the
    // image is the same. The slot still holds a red image afterwards.
    images.SetPixmap(1, cSwitchImages::eDisabled, one);
    EXPECT_TRUE(log.HasError(
        "cSwitchImages::SetPixmap() where a Pixmap already exists! Are you sure you meant to do this?"));
    EXPECT_EQ(images.GetPixmap(1, cSwitchImages::eDisabled).pixel(0, 0), qRgb(255, 0, 0));
    // Drops the overwrite error so that the checks below start from an empty log.
    log.Clear();
    // 2 is one past the last state and -1 is below the first, which covers both ends of the range.
    images.SetPixmap(2, cSwitchImages::eNormal, one);
    images.SetPixmap(-1, cSwitchImages::eNormal, one);
    EXPECT_EQ(log.ErrorCount("out of range"), 2);
    EXPECT_TRUE(images.GetPixmap(2, cSwitchImages::eNormal).isNull());
    // Shows that the two rejected calls did not end up in a neighbouring valid slot.
    EXPECT_TRUE(images.GetPixmap(0, cSwitchImages::eNormal).isNull());
}

TEST(FillStyle, Brushes)
{
    sFillStyle const solid(QColor(10, 20, 30));
    EXPECT_EQ(solid.CreateBrush().style(), Qt::SolidPattern);
    // A solid fill gives the same colour whether or not an area is passed.
    EXPECT_EQ(solid.CreateBrush(QSizeF(10, 10)).color(), QColor(10, 20, 30));
    EXPECT_FALSE(solid.mMiddleColour.isValid());
    EXPECT_EQ(sFillStyle().CreateBrush().color(), QColor(Qt::black));

    // True as the first argument runs the gradient along the width: from the left edge at x = 5 to
    // 5 + 100 = 105, with y staying at 6.
    sFillStyle const horizontal(true, Qt::red, Qt::blue);
    QBrush const h = horizontal.CreateBrush(QRectF(5, 6, 100, 20));
    // Guards the cast below, since gradient() returns null for a brush that is not a gradient.
    ASSERT_EQ(h.style(), Qt::LinearGradientPattern);
    auto const* hg = static_cast<QLinearGradient const*>(h.gradient());
    EXPECT_EQ(hg->start(), QPointF(5, 6));
    EXPECT_EQ(hg->finalStop(), QPointF(105, 6));
    EXPECT_EQ(hg->stops().size(), 2);

    sFillStyle const vertical(false, Qt::red, Qt::green, Qt::blue);
    // A size without a position counts as an area at the origin, so the vertical gradient ends at
    // (0, 40).
    QBrush const v = vertical.CreateBrush(QSizeF(30, 40));
    auto const* vg = static_cast<QLinearGradient const*>(v.gradient());
    EXPECT_EQ(vg->finalStop(), QPointF(0, 40));
    ASSERT_EQ(vg->stops().size(), 3);
    // A middle colour given without positions sits halfway.
    EXPECT_EQ(vg->stops()[1], QGradientStop(0.5, QColor(Qt::green)));

    // The false leaves the middle colour out, so of the positions 0.1, 0.4 and 0.9 only the first
    // and last become stops.
    sFillStyle const custom(true, Qt::red, Qt::green, Qt::blue, false, 0.1, 0.4, 0.9);
    QBrush const c = custom.CreateBrush();
    auto const* cg = static_cast<QLinearGradient const*>(c.gradient());
    // Without an area the gradient ends at (1, 1), even though the first argument asks for a
    // horizontal one.
    EXPECT_EQ(cg->finalStop(), QPointF(1, 1));
    ASSERT_EQ(cg->stops().size(), 2);
    EXPECT_EQ(cg->stops()[0].first, 0.1);
    EXPECT_EQ(cg->stops()[1].first, 0.9);
}

}  // namespace test_switch_image_factory
