// UI settings, font manager, theme colours and the event-log item.
#include "Common/EventLogEntry.h"
#include "QtGUIComponents/Common/ThemeColours.h"
#include "QtGUIComponents/EventLogItem.h"
#include "QtGUIComponents/Widgets/FontManager.h"
#include "QtGUIComponents/Widgets/UISettings.h"

#include <QFontMetrics>
#include <QMetaProperty>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

namespace test_ui_settings {

// Covers the font manager, the settings, the theme colours and the event-log item, largely by
// running tables of expected values through them. The font manager is one global object that takes
// only its first Init(), so its tests call Cleanup() before they start and end with Init(1.0f);
// later tests then find fonts at normal scale. Settings and theme are tested both as local objects
// and as the global instance that is handed to QML. The log item is built from trace events filled
// in by hand.
TEST(FontManager, InitOnceScaledFontsAndFilledMetrics)
{
    // Another test may already have initialised the fonts, and then the Init() below would have no
    // effect.
    cFontManager::Cleanup();
    cFontManager::Init(1.0f);
    cFontManager* fonts = cFontManager::Instance();
    cFontManager::Init(3.0f); // a second call changes nothing
    EXPECT_EQ(cFontManager::Instance(), fonts);

    struct {
        // entry indexes the base and the scaled font list alike. At scale 1.0 the scaled size is
        // the base size plus 2 points: 6 becomes 8 and 24 becomes 26. Weights are the same in both
        // lists.
        int entry, points, scaledPoints, weight;
    } const table[] = {
        {0, 6, 8, QFont::Normal}, {1, 6, 8, QFont::Bold},    {6, 8, 10, QFont::DemiBold}, {13, 10, 12, QFont::Black},
        {15, 12, 14, QFont::Normal}, {17, 12, 14, QFont::Black}, {27, 24, 26, QFont::Bold},  {28, 24, 26, QFont::Normal},
    };
    for (auto const& t : table) {
        QFont const& base = fonts->mBaseFonts[t.entry];
        cFontManager::sScaledFont const& scaled = fonts->mScaledFonts[t.entry];
        EXPECT_EQ(base.family(), "Arial") << t.entry;
        EXPECT_EQ(base.pointSize(), t.points) << t.entry;
        EXPECT_EQ(base.weight(), t.weight) << t.entry;
        EXPECT_FALSE(base.italic());
        EXPECT_EQ(scaled.mFont.pointSize(), t.scaledPoints) << t.entry;
        EXPECT_EQ(scaled.mFont.weight(), t.weight) << t.entry;
    }
    // Every metrics cache is filled at start-up, so painters on other threads only read.
    for (cFontManager::sScaledFont const& scaled : fonts->mScaledFonts) {
        QFontMetrics const metrics(scaled.mFont);
        EXPECT_TRUE(scaled.mMetricsValid);
        EXPECT_EQ(scaled.mAscent, metrics.ascent());
        // The cached height is one more than ascent plus descent: 12 and 3 would give 16. It is
        // therefore not the same number as QFontMetrics::height().
        EXPECT_EQ(scaled.mHeight, metrics.ascent() + metrics.descent() + 1);
        EXPECT_GT(scaled.mHeight, 0);
    }
    // Compares addresses: the styled font refers to entry 15 itself and is not a copy, so it is
    // only valid as long as that list is.
    EXPECT_EQ(&fonts->mStyledFont1.mFont, &fonts->mScaledFonts[15]);
    EXPECT_EQ(fonts->mStyledFont1.mColour, QColor("#ffffff"));
    EXPECT_EQ(fonts->mStyledFont2.mColour, QColor("#828282"));
    EXPECT_EQ(fonts->mStyledFont3.mColour, QColor("#000000"));

    // A tiny scale never goes below 4 points.
    cFontManager::Cleanup();
    EXPECT_FALSE(cFontManager::IsInitialised());
    // The manager is fetched afresh after this Init(); the pointer taken at the start belongs to
    // the time before Cleanup() and is not used again.
    cFontManager::Init(0.1f);
    for (cFontManager::sScaledFont const& scaled : cFontManager::Instance()->mScaledFonts)
        EXPECT_EQ(scaled.mFont.pointSize(), 4);
    cFontManager::Cleanup();
    // Restores the normal scale, as a later test would otherwise run with 4-point fonts.
    cFontManager::Init(1.0f);
}

TEST(FontManagerDeathTest, UseBeforeInitStops)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // In the threadsafe style the child process runs this test again from its start, so it passes
    // through Cleanup() as well before it reaches the statement that must die.
    cFontManager::Cleanup();
    EXPECT_DEATH(cFontManager::Instance(), "Cannot use fonts before Init in main e.g. globals");
    // Only the child process dies; this one goes on and has to give the fonts back to the tests
    // that follow.
    cFontManager::Init(1.0f);
}

TEST(UISettings, ValuesAndProvider)
{
    cUISettings settings;
    EXPECT_TRUE(settings.enableDisplayAsConnected());
    EXPECT_EQ(settings.listboxBackGroundColour(), QColor(0, 0, 0));
    EXPECT_EQ(settings.listboxBackGroundColour().alpha(), 255);

    cUISettings* global = cUISettings::CreateGlobal();
    EXPECT_EQ(cUISettings::CreateGlobal(), global);
    // The provider accepts null engine pointers and returns the existing global object, so C++ and
    // QML work on one instance.
    EXPECT_EQ(cUISettings::UISettingsSingletonProvider(nullptr, nullptr), global);
    // C++ ownership keeps the QML engine from deleting an object that C++ code still points to.
    EXPECT_EQ(QQmlEngine::objectOwnership(global), QQmlEngine::CppOwnership);
}

TEST(ThemeColours, TableAndScaleFactor)
{
    cThemeColours theme;
    // Sub-table fields read through the meta-type system, as QML reads them.
    struct {
        char const* property;
        char const* field;
        char const* colour;
    } const colours[] = {
        {"graphLine", "scaleMajor", "#3f3f3f"},       {"graphLine", "scaleMinor", "#1f1f1f"},
        {"peqGraphActive", "lmBandColour", "#00ffff"}, {"peqGraphBypassed", "hfBandColour", "#7f7f7f"},
        {"grGraphBypassed", "fillColourTop", "#e1e1e1"}, {"rotaryColours", "arcColour", "#ff0000"},
        {"ledColours", "yellow", "#ffff00"},           {"listItem", "overwriteColour", "#c40000"},
        {"listItem", "holdColour", "#0a5a78"},         {"bankViewColours", "selectedStripBackground", "#00ff00"},
        {"ammColours", "amm4", "#7f7f7f"},
    };
    for (auto const& c : colours) {
        QVariant const table = theme.property(c.property);
        // property() returns an invalid variant for an unknown name, so a renamed property stops
        // the test here with its name.
        ASSERT_TRUE(table.isValid()) << c.property;
        // The sub-tables are value types, not QObjects, so their fields are found through the
        // meta-object registered for the variant's type.
        QMetaObject const* meta = QMetaType::metaObjectForType(table.userType());
        ASSERT_NE(meta, nullptr) << c.property;
        QMetaProperty const field = meta->property(meta->indexOfProperty(c.field));
        EXPECT_FALSE(field.isWritable()) << c.field;
        // constData() points into the variant, which therefore has to outlive the read. HexArgb
        // brings alpha into the comparison: "#3f3f3f" must read as "#ff3f3f3f", that is fully
        // opaque.
        EXPECT_EQ(field.readOnGadget(table.constData()).value<QColor>().name(QColor::HexArgb), QColor(c.colour).name(QColor::HexArgb))
            << c.property << "." << c.field;
    }
    EXPECT_EQ(theme.grGraphActive().mainLineWidth, 2.0);
    EXPECT_EQ(theme.property("blockingLayerColour").value<QColor>(), QColor(0, 0, 0, 128));
    EXPECT_EQ(theme.property("tftActiveColour").value<QColor>(), QColor("#f7ad34"));
    EXPECT_EQ(theme.property("productName").toString(), QString());
    EXPECT_EQ(theme.property("panelGap").toDouble(), 12.0);
    // setProperty() returns false because QML and C++ callers may read this value but not write
    // it.
    EXPECT_FALSE(theme.setProperty("panelGap", 3.0));

    // Of the three calls only the change from 1.0 to 2.0 emits the signal: 1.0 is already the
    // starting value and the second 2.0 changes nothing.
    QSignalSpy scale(&theme, &cThemeColours::scaleFactorChanged);
    theme.setScaleFactor(1.0);
    theme.setScaleFactor(2.0);
    theme.setScaleFactor(2.0);
    EXPECT_EQ(scale.count(), 1);
    EXPECT_EQ(theme.scaleFactor(), 2.0);

    cThemeColours* global = cThemeColours::CreateGlobal();
    EXPECT_EQ(cThemeColours::Instance(), global);
    EXPECT_EQ(cThemeColours::SingletonProvider(nullptr, nullptr), global);
}

TEST(EventLogItem, FlagsAndText)
{
    struct {
        char const* text;
        // Levels 2 and 4 count as errors and 1 as a notification; 0 and 3 set neither flag.
        int level;
        // The value -1 makes the item old; 0 and 5 do not.
        SLONG param2;
        bool marker, error, notification, old;
        // The expected text is UTF-8 while the event holds Latin-1, so the byte e9 turns into the
        // pair c3 a9. A line break is shown as a space, and the marker text counts only in
        // capitals.
        char const* shown;
    } const cases[] = {
        {"EVENT_LOG_SUPPRESSION_MARKER", 3, 0, true, false, false, false, "EVENT_LOG_SUPPRESSION_MARKER"},
        {"event_log_suppression_marker", 3, 0, false, false, false, false, "event_log_suppression_marker"},
        {"first\nsecond", 4, -1, false, true, false, true, "first second"},
        {"error", 2, 5, false, true, false, false, "error"},
        {"note", 1, 0, false, false, true, false, "note"},
        {"\xe9t\xe9", 0, 0, false, false, false, false, "\xc3\xa9t\xc3\xa9"}, // Latin-1 text
    };
    for (auto const& c : cases) {
        sTraceEvent event;
        event.SetText(c.text);
        event.level = static_cast<EventLogger::eEventLogLevel>(c.level);
        event.param2 = c.param2;
        event.time = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
        cEventLogItem item(event, true);
        EXPECT_EQ(item.IsSuppressionMarker(), c.marker) << c.text;
        EXPECT_EQ(item.error(), c.error) << c.text;
        EXPECT_EQ(item.notification(), c.notification) << c.text;
        EXPECT_EQ(item.old(), c.old) << c.text;
        EXPECT_EQ(item.level(), c.level);
        EXPECT_EQ(item.text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(item.date(), event.time);
        EXPECT_TRUE(item.isUnitEvent());
        EXPECT_EQ(item.parent(), nullptr);
        // The item lives on the stack and has no parent, so a QML engine must not take it over and
        // delete it.
        EXPECT_EQ(QQmlEngine::objectOwnership(&item), QQmlEngine::CppOwnership);
    }

    // A record whose text fills the whole array without a terminator is read within it.
    sTraceEvent full;
    // Overwrites the whole array, leaving no zero byte; reading has to stop at the array's length
    // instead of searching on for a terminator.
    std::memset(full.text, 'a', sizeof(full.text));
    cEventLogItem item(full, false);
    EXPECT_EQ(item.text().size(), sTraceEvent::MAX_TEXT_LENGTH);
    EXPECT_FALSE(item.isUnitEvent());
}

}  // namespace test_ui_settings
