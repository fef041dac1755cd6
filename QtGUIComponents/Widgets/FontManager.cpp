/*
 * Turns a table of point sizes and weights into Arial fonts and screen-scaled copies, and measures
 * the copies. The constructor fills both arrays index by index from the same table row, then Init
 * reads all metrics in one pass. The single instance hangs on a static pointer, so Init must
 * precede Instance, and pointers taken before Cleanup are invalid after it.
 */
#include "QtGUIComponents/Widgets/FontManager.h"

#include "TWNet/Core/Trace.h"

#include <QFontMetrics>
#include <QGuiApplication>

namespace
{
struct sBaseFont {
    int points;
    int weight; // -1: the font's default weight
};

constexpr int NORMAL = -1;
constexpr int BOLD = QFont::Bold;          // 75
constexpr int DEMI_BOLD = QFont::DemiBold; // 63
constexpr int BLACK = QFont::Black;        // 87

// The position in this table is the index callers use: entry 15 is the 12 point normal font.
// Inserting a row shifts all later ones.
constexpr sBaseFont BASE_FONTS[cFontManager::FONT_COUNT] = {
    {6, NORMAL},  {6, BOLD},   {7, NORMAL},  {7, BOLD},   {8, NORMAL},  {8, BOLD},   {8, DEMI_BOLD}, {8, BOLD},
    {9, NORMAL},  {9, BOLD},   {10, NORMAL}, {10, BOLD},  {10, BOLD},   {10, BLACK}, {11, NORMAL},   {12, NORMAL},
    {12, BOLD},   {12, BLACK}, {13, NORMAL}, {14, NORMAL}, {14, BOLD},  {15, NORMAL}, {16, NORMAL},  {16, BOLD},
    {18, NORMAL}, {20, NORMAL}, {20, BOLD},  {24, BOLD},  {24, NORMAL},
};

constexpr int STYLED_FONT_ENTRY = 15;

bool HaveGuiApplication() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }
} // namespace

QColor const cFontManager::STYLE_WHITE(0xff, 0xff, 0xff);
QColor const cFontManager::STYLE_GREY(0x82, 0x82, 0x82);
QColor const cFontManager::STYLE_BLACK(0x00, 0x00, 0x00);

cFontManager* cFontManager::sInstance = nullptr;

void cFontManager::sScaledFont::FillMetrics()
{
    if (mMetricsValid)
        return;
    QFontMetrics const metrics(mFont);
    mAscent = metrics.ascent();
    mDescent = metrics.descent();
    mHeight = mAscent + mDescent + 1;
    mMetricsValid = true;
}

// The styles bind references to an array element that is filled only in the body below; they see
// the final font because it is assigned in place.
cFontManager::cFontManager(float scale)
    : mStyledFont1{mScaledFonts[STYLED_FONT_ENTRY], STYLE_WHITE},
      mStyledFont2{mScaledFonts[STYLED_FONT_ENTRY], STYLE_GREY},
      mStyledFont3{mScaledFonts[STYLED_FONT_ENTRY], STYLE_BLACK}
{
    for (int i = 0; i < FONT_COUNT; ++i) {
        mBaseFonts[i] = QFont(QStringLiteral("Arial"), BASE_FONTS[i].points, BASE_FONTS[i].weight, false);
        QFont const& base = mBaseFonts[i];
        // Two points are added after scaling, the fraction is cut off and 4 is the minimum: 12
        // points at scale 1.0 give 14, 9 at 0.5 give 6, and 6 at 0.25 give 3.5 and so 4.
        float const x = static_cast<float>(base.pointSize()) * scale + 2.0f;
        int const size = x > 4.0f ? static_cast<int>(x) : 4;
        mScaledFonts[i].mFont = QFont(base.family(), size, base.weight(), base.style() != QFont::StyleNormal);
    }
}

void cFontManager::Init(float scale)
{
    // A different scale is ignored too; it takes effect only after Cleanup.
    if (sInstance != nullptr)
        return;
    sInstance = new cFontManager(scale);
    // Painters on the image-loading thread read the metrics: fill them all now, on this thread.
    if (!HaveGuiApplication()) {
        TRACE_ERR("Font metrics need a GUI application; they are read on first use");
        return;
    }
    for (sScaledFont& font : sInstance->mScaledFonts)
        font.FillMetrics();
}

cFontManager* cFontManager::Instance()
{
    if (sInstance == nullptr)
        qFatal("%s: Cannot use fonts before Init in main e.g. globals", __FILE__);
    return sInstance;
}

void cFontManager::Cleanup()
{
    delete sInstance;
    sInstance = nullptr;
}

bool cFontManager::IsInitialised() { return sInstance != nullptr; }
