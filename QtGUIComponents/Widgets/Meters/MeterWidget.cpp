/*
 * Converts gain values into pixel lengths for an inner bar and supplies the pixmaps that bar and
 * border are drawn from. A new reading is stored and passes through UpdateMeter to the bar, which
 * repaints what changed. Changes of size, range or stereo channel go through SetScale, which
 * places the bar, recomputes the pixel scale and rebuilds the pixmaps from the caller's images or
 * the shared graphics cache. Init has to come first, because SetScale refuses to work before it,
 * and UpdateMeter relies on the scale SetScale left behind.
 */
#include "QtGUIComponents/Widgets/Meters/MeterWidget.h"

#include "QtGUIComponents/BasicGraphicsFactory.h"
#include "QtGUIComponents/Widgets/DrawingUtility.h"
#include "QtGUIComponents/Widgets/GraphicsFactoryInterface.h"
#include "TWNet/Core/Trace.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// The fixed properties of one meter style; the style number is the index into kStyles.
struct sStyleRow
{
    char const* mGraphics;
    char const* mGrey;   // null: none
    char const* mStereo; // null: none
    // Adds the scale offset to the range written into the style text. The conversion of readings
    // to pixels is not affected.
    bool mOffset;
    bool mFillFromOrigin;
    // Margin in pixels between the widget's edge and the bar on each side.
    int mInset;
    // True switches the overlay off in Init; false leaves the present setting alone.
    bool mOverlayOff;
    bool mNoBallistics;
};

// Rows may share graphics and differ in behaviour: rows 0 and 1 differ only in mNoBallistics.
sStyleRow const kStyles[14] = {
    {"METER_STYLE_DEFAULT", nullptr, "METER_STEREO_STYLE_DEFAULT", true, true, 1, false, true},
    {"METER_STYLE_DEFAULT", nullptr, "METER_STEREO_STYLE_DEFAULT", true, true, 1, false, false},
    {"GR_METER", "GREY_GR_METER", nullptr, false, false, 1, false, false},
    {"GR_METER", "GREY_GR_METER", nullptr, true, false, 0, false, false},
    {"SQUARE_THREE_COLOUR_METER", nullptr, nullptr, true, true, 0, true, true},
    {"SQUARE_THREE_COLOUR_METER", nullptr, nullptr, true, true, 0, true, false},
    {"SQUARE_GREEN_METER", nullptr, nullptr, true, true, 0, true, false},
    {"SQUARE_GREEN_METER", nullptr, nullptr, true, false, 0, true, false},
    {"SQUARE_RED_METER", nullptr, nullptr, true, true, 0, true, false},
    {"SQUARE_RED_METER", nullptr, nullptr, false, false, 0, false, false},
    {"DEFAULT_TINY_METER", nullptr, "DEFAULT_TINY_STEREO_METER", true, true, 1, true, true},
    {"TINY_GR_METER", "TINY_GREY_GR_METER", nullptr, false, false, 1, true, false},
    {"SQUARE_ORANGE_METER", nullptr, nullptr, true, true, 1, true, false},
    {"SQUARE_GREY_METER", nullptr, nullptr, true, true, 1, true, false},
};

// Gives null for a number outside 0 to 13, so each caller picks its own fallback.
sStyleRow const* Row(int style)
{
    return style >= 0 && style < 14 ? &kStyles[style] : nullptr;
}

// Tests the image format, not the pixels: a fully opaque picture in a format with alpha still
// counts as having alpha.
bool HasAlpha(QImage const& i)
{
    return !i.isNull() && i.hasAlphaChannel();
}

typedef cGraphicsFactoryInterface<cBasicGraphicsFactory> tFactory;
} // namespace

// ---- cMeterWidgetBase -----------------------------------------------------------------------

cMeterWidgetBase::cMeterWidgetBase(QWidget* parent) : cSquishableWidget(parent) {}

cMeterWidgetBase::~cMeterWidgetBase()
{
    emit AboutToBeDeleted();
}

void cMeterWidgetBase::SignalDeletion()
{
    emit AboutToBeDeleted();
}

void cMeterWidgetBase::SetName(const char* name)
{
    setObjectName(QString::fromLatin1(name));
}

// ---- cMeterWidget ---------------------------------------------------------------------------

cMeterWidget::cMeterWidget(QWidget* parent) : cMeterWidgetBase(parent), mBasicMeter(new cBasicMeterWidget(this))
{
    mMaxPixels = mBasicMeter->GetMaxPixels();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Two pixels more each way than the bar's initial 3 by 123, which leaves room for an inset of
    // 1.
    resize(5, 125);
    // A request made on the widget's own thread rebuilds the pixmaps at once; one from another
    // thread is queued to the widget's thread.
    connect(this, &cMeterWidget::RequestPixmapUpdate, this, &cMeterWidget::UpdatePixmaps);
}

// The base destructor emits the signal again, so receivers must cope with hearing it more than
// once.
cMeterWidget::~cMeterWidget()
{
    emit AboutToBeDeleted();
}

void cMeterWidget::Init(short minGain, short maxGain, eMeterStyle style, sMeterWidgetImages* images, short scaleOffset)
{
    mStyle = style;
    sStyleRow const* row = Row(style);
    if (row != nullptr) {
        mBasicMeter->SetFillFromOrigin(row->mFillFromOrigin);
        if (row->mOverlayOff)
            mOverlay = false;
    }
    // Only the pointer is kept and it is read at each pixmap rebuild, so the caller's images must
    // stay alive as long as the meter uses them.
    mImages = images;
    mMinGain = minGain;
    mMaxGain = maxGain;
    mScaleOffset = scaleOffset;
    // Must be set before SetScale is called below, which otherwise reports an error and returns.
    mIsSetUp = true;

    // An opaque widget promises Qt to paint all its pixels, so Qt does not clear behind it. Images
    // with alpha would then show stale content, hence the test of all four.
    bool opaque = true;
    if (images != nullptr)
        opaque = !HasAlpha(images->InactiveImage) && !HasAlpha(images->ActiveImage) &&
                 !HasAlpha(images->InactiveImageOff) && !HasAlpha(images->ActiveImageOff);
    if (opaque)
        mBasicMeter->MakeOpaque();
    // The caller's images fill the whole widget. An unknown style without images keeps the inset
    // it had.
    if (images != nullptr)
        mInset = 0;
    else if (row != nullptr)
        mInset = row->mInset;
    // With an inset the margin around the bar still needs its background cleared, so the outer
    // widget is made opaque only when the bar covers it entirely.
    if (opaque && mInset == 0) {
        setStyleSheet(QStringLiteral("background-color: rgb(77, 77, 79);"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    SetScale();
    UpdateMeter();
}

void cMeterWidget::SetMinAndMaxGain(short minGain, short maxGain)
{
    mMinGain = minGain;
    mMaxGain = maxGain;
    SetScale();
    UpdateMeter();
}

void cMeterWidget::NewMeterValueLog(short level, short peak)
{
    // The reading is kept so that a resize or a new range can show it again without waiting for
    // the next one.
    mLevel = level;
    mPeak = peak;
    UpdateMeter();
}

void cMeterWidget::SetStereoChannel(eStereoChannel channel)
{
    mStereoChannel = channel;
    SetScale();
}

// The threshold array is not copied: it must outlive its use here and hold at least the given
// number of entries, in ascending order, because UpdateMeter stops at the first one above the
// level.
void cMeterWidget::SetStepped(UBYTE steps, short* thresholds, cBasicMeterWidget::eAlignment alignment)
{
    mStepped = true;
    mNumberOfSteps = steps;
    mStepThresholds = thresholds;
    mBasicMeter->SetAlignment(alignment);
    // 120 pixels and 8 steps give 15 pixels per step; zero steps give 0 instead of a division by
    // zero.
    mPixelsPerStep = steps > 0 ? static_cast<float>(mMaxPixels) / steps : 0.0f;
    UpdateMeter();
}

void cMeterWidget::SetAlignment(cBasicMeterWidget::eAlignment alignment)
{
    if (alignment == mBasicMeter->GetAlignment())
        return;
    mBasicMeter->SetAlignment(alignment);
    if (mStepped)
        mPixelsPerStep = mNumberOfSteps > 0 ? static_cast<float>(mMaxPixels) / mNumberOfSteps : 0.0f;
    UpdateMeter();
}

void cMeterWidget::DisableOverlay(bool disable)
{
    bool const overlay = !disable;
    if (overlay == mOverlay)
        return;
    mOverlay = overlay;
    // Before Init the flag is just stored, as Init builds the pixmaps itself.
    if (mIsSetUp)
        emit RequestPixmapUpdate();
}

void cMeterWidget::ShowScaleNumbers(bool show)
{
    bool const lineScale = !show;
    if (lineScale == mLineScale)
        return;
    mLineScale = lineScale;
    if (mIsSetUp)
        emit RequestPixmapUpdate();
}

void cMeterWidget::SetDisplayStateToggle(bool on)
{
    if (on == mDisplayState)
        return;
    mDisplayState = on;
    emit RequestPixmapUpdate();
}

void cMeterWidget::SetConnected(bool connected)
{
    // A disconnected bar paints just its unlit pixmap. The bar starts out that way, so no level
    // shows until this is called with true, though levels are recorded meanwhile.
    mBasicMeter->SetDisconnected(!connected);
    cDrawingUtility::Update(mBasicMeter);
}

void cMeterWidget::SetName(const char* name)
{
    cMeterWidgetBase::SetName(name);
    mBasicMeter->setObjectName(QStringLiteral("BasicMeterWidget:%1").arg(QString::fromLatin1(name)));
}

bool cMeterWidget::UseDisplayValueNoBallistics()
{
    sStyleRow const* row = Row(mStyle);
    return row == nullptr || row->mNoBallistics;
}

void cMeterWidget::SetScale()
{
    if (!mIsSetUp) {
        TRACE_ERR("SetScale() on cMeterWidget before Setup() (did you call SetStereo()?)");
        return;
    }
    int const m = mInset;
    // At an inset of 1 a 5 by 125 widget gets a 3 by 123 bar at (1, 1). The bar's length is read
    // afterwards because it comes from this geometry.
    mBasicMeter->setGeometry(m, m, width() - 2 * m, height() - 2 * m);
    mMaxPixels = mBasicMeter->GetMaxPixels();
    // An empty range gives an infinite scale; UpdateMeter's comparisons decide before it is used.
    mPixelsPerUnit = static_cast<float>(mMaxPixels) / static_cast<float>(std::abs(mMaxGain - mMinGain));
    if (mStepped)
        mPixelsPerStep = mNumberOfSteps > 0 ? static_cast<float>(mMaxPixels) / mNumberOfSteps : 0.0f;
    UpdatePixmaps();
}

// With a range of -15360 to 0 on 123 pixels, a gain of -7680 lies at 61.5 and gives 61. Both ends
// are decided by comparison, so readings outside the range stop at an empty or full bar.
int cMeterWidget::PixelsFor(short gain) const
{
    if (gain <= mMinGain)
        return 0;
    if (gain >= mMaxGain)
        return mMaxPixels;
    int const pixels = static_cast<int>((gain - mMinGain) * mPixelsPerUnit);
    return std::min(std::max(pixels, 0), mMaxPixels);
}

void cMeterWidget::UpdateMeter()
{
    if (!mStepped) {
        mBasicMeter->SetLevelAndPeakInPixels(PixelsFor(mLevel), PixelsFor(mPeak));
        return;
    }
    // The bar is full unless a threshold lies above the level. With 4 steps of 30 pixels,
    // thresholds 0, 40, 60, 80 and level 50, the first one above is number 2, giving 60 pixels. A
    // level equal to a threshold counts as having reached it.
    int length = mMaxPixels;
    if (mStepThresholds != nullptr) {
        for (int i = 0; i < mNumberOfSteps; ++i) {
            if (mStepThresholds[i] > mLevel) {
                length = std::min(std::max(static_cast<int>(i * mPixelsPerStep), 0), mMaxPixels);
                break;
            }
        }
    }
    mBasicMeter->SetLevelInPixels(length);
}

void cMeterWidget::UpdatePixmaps()
{
    if (mImages != nullptr)
        CreatePixmapsFromImages();
    else
        GetPixmapsFromGraphicsFactory();
    // SetPixmaps merely stores the pixmaps, and an unchanged level requests no repaint, so both
    // widgets are asked to redraw here.
    cDrawingUtility::Update(mBasicMeter);
    cDrawingUtility::Update(this);
}

QPixmap cMeterWidget::CreateScaledPixmap(QImage image, const QSize& size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return QPixmap();
    QPixmap pixmap(size);
    // A new pixmap has undefined contents; without this fill they would show through transparent
    // parts of the image.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    cDrawingUtility::SetHighQuality(p);
    p.drawImage(QRect(0, 0, size.width(), size.height()), image, image.rect());
    return pixmap;
}

void cMeterWidget::CreatePixmapsFromImages()
{
    QSize const size = mBasicMeter->size();
    // Each off image is used only while the display state is off and falls back to the normal
    // image separately when it is null.
    QImage const& inactive =
        (!mDisplayState && !mImages->InactiveImageOff.isNull()) ? mImages->InactiveImageOff : mImages->InactiveImage;
    QImage const& active =
        (!mDisplayState && !mImages->ActiveImageOff.isNull()) ? mImages->ActiveImageOff : mImages->ActiveImage;
    mBasicMeter->SetPixmaps(CreateScaledPixmap(inactive, size), CreateScaledPixmap(active, size));
    // Without a background paintEvent draws nothing, and the bar covers the widget as the inset is
    // 0 with images.
    mBackground = QPixmap();
}

// Builds style texts that both tell the painters what to draw and serve, with the size, as cache
// keys. Any change to the wording therefore changes the key as well as the request.
void cMeterWidget::GetPixmapsFromGraphicsFactory()
{
    sStyleRow const* row = Row(mStyle);
    if (row == nullptr) {
        TRACE_ERR("Meter graphics NYI");
        row = &kStyles[0];
    }
    // The style is looked up again because row may now be the fallback: an unknown style borrows
    // row 0's graphics but is drawn as mono.
    bool const stereo = Row(mStyle) != nullptr && row->mStereo != nullptr && mStereoChannel != MONO_CHANNEL;
    // Grey graphics replace the normal ones while the display state is off, for non-stereo drawing
    // only: style 2 then uses GREY_GR_METER.
    QString t = QString::fromLatin1(stereo ? row->mStereo : (!mDisplayState && row->mGrey ? row->mGrey : row->mGraphics));
    short const a = row->mOffset ? static_cast<short>(mMinGain + mScaleOffset) : mMinGain;
    short const b = row->mOffset ? static_cast<short>(mMaxGain + mScaleOffset) : mMaxGain;
    bool const horizontal = mBasicMeter->GetAlignment() == cBasicMeterWidget::HORIZONTAL;
    QSize barSize = mBasicMeter->size();
    // The bar graphics are requested upright and turned afterwards: a 123 by 3 bar asks for 3 by
    // 123 and is rotated by 90 degrees below.
    if (horizontal)
        barSize.transpose();

    tFactory* factory = tFactory::Instance();
    QImage active;
    QImage inactive;
    QString const activeSuffix = mOverlay ? (mLineScale ? QStringLiteral("ACTIVE_LINE_SCALE") : QStringLiteral("ACTIVE_NUMERICAL_SCALE"))
                                          : QStringLiteral("ACTIVE");
    QString const inactiveSuffix = mOverlay ? (mLineScale ? QStringLiteral("INACTIVE_LINE_SCALE") : QStringLiteral("INACTIVE_NUMERICAL_SCALE"))
                                            : QStringLiteral("INACTIVE");
    if (stereo) {
        t += QStringLiteral(" %1 Min:**%2** Max:**%3** ")
                 .arg(mStereoChannel == LEFT_CHANNEL ? QStringLiteral("LEFT") : QStringLiteral("RIGHT"))
                 .arg(a)
                 .arg(b);
        mBackgroundStyleText = t;
        mBackground = QPixmap::fromImage(factory->GetStereoMeterBorderedBackground(size(), t));
        mActiveStyleText = t + activeSuffix;
        mInactiveStyleText = t + inactiveSuffix;
        active = mOverlay ? factory->GetScaledStereoMeter(barSize, mActiveStyleText)
                          : factory->GetStereoMeterGradient(barSize, mActiveStyleText);
        inactive = mOverlay ? factory->GetScaledStereoMeter(barSize, mInactiveStyleText)
                            : factory->GetStereoMeterGradient(barSize, mInactiveStyleText);
    } else {
        // Taken before the range is appended, so mono meters of the same size and graphics share
        // one cached background whatever their range.
        mBackgroundStyleText = t;
        mBackground = QPixmap::fromImage(factory->GetMeterBorderedBackground(size(), t));
        t += QStringLiteral(" Mono Min:**%1** Max:**%2** ").arg(a).arg(b);
        mActiveStyleText = t + activeSuffix;
        mInactiveStyleText = t + inactiveSuffix;
        active = mOverlay ? factory->GetScaledMeter(barSize, mActiveStyleText) : factory->GetMeterGradient(barSize, mActiveStyleText);
        inactive = mOverlay ? factory->GetScaledMeter(barSize, mInactiveStyleText)
                            : factory->GetMeterGradient(barSize, mInactiveStyleText);
    }
    QPixmap activePixmap = QPixmap::fromImage(active);
    QPixmap inactivePixmap = QPixmap::fromImage(inactive);
    if (horizontal) {
        cDrawingUtility::RotateByDegrees(activePixmap, 90);
        cDrawingUtility::RotateByDegrees(inactivePixmap, 90);
    }
    mBasicMeter->SetPixmaps(inactivePixmap, activePixmap);
}

QSize cMeterWidget::minimumSizeHint() const
{
    return mStereoChannel == MONO_CHANNEL ? QSize(5, 3) : QSize(2, 3);
}

QSize cMeterWidget::sizeHint() const
{
    return minimumSizeHint();
}

void cMeterWidget::paintEvent(QPaintEvent*)
{
    if (!mIsSetUp || mBackground.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(rect(), mBackground, mBackground.rect());
}

void cMeterWidget::resizeEvent(QResizeEvent*)
{
    // A resize before Init needs no work, as Init reads the size the widget has by then.
    if (!mIsSetUp)
        return;
    SetScale();
    // The stored reading has to be converted again, since the same gain now lies at a different
    // pixel.
    UpdateMeter();
}
