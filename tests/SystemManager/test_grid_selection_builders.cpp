// The grid-selection builders: the dialogs they fill from the unit's data (tabs, cells,
// texts, selections), as tables of cases, and the output-polarity dialog over a real hub
// linked to a unit object registered here, whose confirmed changes reach the unit on the
// next tick.
#include "RecordingNetObject.h"
#include "SyscallFixture.h"
#include "SystemManager/GridSelectionBuilders.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

namespace test_grid_selection_builders {

namespace {

// Gathers the titles in tab order, so one list comparison checks the number of tabs, their order
// and their texts together.
QStringList Titles(cGridSelectionTabsBackend const* dialog)
{
    QStringList out;
    for (int i = 0; i < dialog->grids()->count(); ++i)
        out << dialog->grids()->at(i)->title();
    return out;
}

// Does no range check of its own: the caller must name a tab and a cell that exist.
cGridSelectionBackendItem* Cell(cGridSelectionTabsBackend const* dialog, int tab, int cell)
{
    return dialog->grids()->at(tab)->items()->at(cell);
}

// Positions (tab, cell) of the highlighted cells.
QList<QPair<int, int>> Highlighted(cGridSelectionTabsBackend const* dialog)
{
    // Tabs are walked in the outer loop and cells in the inner one, so the pairs come out sorted
    // by tab, then cell. The expected lists in the case tables have to be written in that order.
    QList<QPair<int, int>> out;
    for (int t = 0; t < dialog->grids()->count(); ++t)
        for (int c = 0; c < dialog->grids()->at(t)->items()->count(); ++c)
            if (Cell(dialog, t, c)->highlighted())
                out << qMakePair(t, c);
    return out;
}

// One row of the scene table. Scenes are zero-based here and in withData, while the titles count
// from 1. initialTab and the tab in highlighted count the tabs actually shown, so they shift when
// pages without data are left out.
struct sSceneCase {
    char const* name;
    int currentScene;
    bool includeEmpty;
    bool multiple;
    QSet<int> withData;
    QStringList titles;
    int initialTab;
    QList<QPair<int, int>> highlighted;
};

// Adds nothing to the base fixture except a suite name; mLog, used below to look for logged
// errors, is inherited.
class cGridSelectionBuildersTest : public cSyscallFixture
{
};

TEST_F(cGridSelectionBuildersTest, SceneSelectionPagesTabsAndHighlight)
{
    QStringList const all = {"1-50",    "51-100",  "101-150", "151-200", "201-250",
                             "251-300", "301-350", "351-400", "401-450", "451-500"};
    // Pages hold 50 scenes, so scene 120 is on page 120 / 50 = 2 at cell 20. If only that page has
    // data it becomes tab 0 and the cell stays 20. If the current page is skipped, the first shown
    // page after it opens: with data in 10 and 400 that is "401-450", tab 1. With none after it,
    // tab 0 opens. Choosing several still opens the current page but highlights no cell.
    QList<sSceneCase> const cases = {
        {"all scenes, current 120", 120, true, false, {}, all, 2, {{2, 20}}},
        {"only pages with data", 120, false, false, {120}, {"101-150"}, 0, {{0, 20}}},
        {"current page skipped, a later page shown", 120, false, false, {10, 400}, {"1-50", "401-450"}, 1, {}},
        {"current page skipped, no later page", 120, false, false, {10}, {"1-50"}, 0, {}},
        {"several: nothing highlighted", 120, true, true, {}, all, 2, {}},
        {"no data at all", 0, false, false, {}, {}, 0, {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        cGridSelectionBuilders builders;
        QSet<int> const data = c.withData;
        // The first callback tells whether a scene has data, the second gives its label. Both take
        // the zero-based scene, and arg() fills both markers, so scene 120 reads "121: Scene 121".
        // The set is captured by value, so the callback does not depend on the table row.
        builders.SetSceneSource([data](int i) { return data.contains(i); },
                                [](int i) { return QStringLiteral("%1: Scene %1").arg(i + 1); });
        // Declared before the dialog so that it is destroyed after it: the dialog holds a plain
        // pointer to it.
        QObject result;
        // The fifth and the last argument both follow c.multiple, so the selection mode, parameter
        // mode and "None" checks below change together from row to row.
        std::unique_ptr<cGridSelectionTabsBackend> dialog(
            builders.createSceneGridSelection("Recall", &result, 7, c.currentScene, c.multiple, true, c.includeEmpty,
                                              c.multiple));
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->parent(), nullptr);
        EXPECT_EQ(dialog->gridType(), 7);
        EXPECT_EQ(dialog->resultObject(), &result);
        EXPECT_EQ(dialog->isSingleSelectionMode(), !c.multiple);
        EXPECT_EQ(dialog->isSingleParamMode(), c.multiple);
        EXPECT_EQ(dialog->hasTopLevelChoice(), c.multiple);   // "None" offered with several here
        EXPECT_EQ(Titles(dialog.get()), c.titles);
        EXPECT_EQ(dialog->initialTab(), c.initialTab);
        EXPECT_EQ(Highlighted(dialog.get()), c.highlighted);
        for (int t = 0; t < dialog->grids()->count(); ++t) {
            cGridSelectionBackend* grid = dialog->grids()->at(t);
            // Fatal on a mismatch, since the loop below reads 50 cells. A page is shown whole even
            // if a single scene on it has data; the others are there but cannot be selected.
            ASSERT_EQ(grid->items()->count(), 50);
            EXPECT_EQ(grid->columns(), 5);
            EXPECT_EQ(grid->itemWidth(), 150);
            EXPECT_TRUE(grid->elideLabels());
            // The grids are children of the dialog, so deleting the dialog frees them too.
            EXPECT_EQ(grid->parent(), dialog.get());
            for (int k = 0; k < 50; ++k) {
                auto* item = grid->items()->at(k);
                // The scene is taken from the cell itself and not worked out from t and k, because
                // with skipped pages the tab number no longer gives the scene: tab 0 may start at
                // scene 100.
                int const scene = item->param1();
                EXPECT_EQ(item->text(), QStringLiteral("%1: Scene %1").arg(scene + 1));
                EXPECT_EQ(item->selectable(), c.includeEmpty || data.contains(scene));
                EXPECT_FALSE(item->selected());
                EXPECT_EQ(item->param2(), 0);
                EXPECT_EQ(item->minimumPixelSize(), 10);
            }
        }
    }
    // With current scene -1, "None" is offered and carries -1 as its parameter, yet it does not
    // count as already chosen.
    cGridSelectionBuilders builders;
    std::unique_ptr<cGridSelectionTabsBackend> none(
        builders.createSceneGridSelection("Pick", nullptr, 1, -1, true, false, true, false));
    EXPECT_EQ(none->topLevelChoice(), "None");
    EXPECT_FALSE(none->topLevelChoiceActive());
    EXPECT_EQ(none->topLevelChoiceParam1(), -1);
}

TEST_F(cGridSelectionBuildersTest, TrackSelectionPagesColumnsAndEmptyText)
{
    struct sCase {
        int tracks;
        int current;   // unique index looked for
        QStringList titles;
        QList<int> cells;
        int columns;
        int initialTab;
        QString emptyText;
    };
    // A page takes 32 tracks, so 33 tracks give pages of 32 and 1. The column count follows the
    // total and not the page: the second page keeps 4 columns for its single cell. No tracks still
    // give one page, empty, with a text to show in it.
    QList<sCase> const cases = {
        {33, 1040, {"Page 1", "Page 2"}, {32, 1}, 4, 1, ""},
        {3, 1001, {"Page 1"}, {3}, 2, 0, ""},
        {2, 1001, {"Page 1"}, {2}, 1, 0, ""},
        {5, 1004, {"Page 1"}, {5}, 4, 0, ""},
        {0, 0, {"Page 1"}, {0}, 1, 0, "No tracks available"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.tracks);
        cGridSelectionBuilders builders;
        int const n = c.tracks;
        // Unique indexes 1000, 1001, ..., but track 32 (the first of the second page) has 1040.
        builders.SetTrackSource([n]() {
            QList<cGridSelectionBuilders::sTrack> out;
            // The jump to 1040 makes the unique index differ from 1000 plus the position, so the
            // current track can be found only by comparing indexes. It sits in cell 0 of the
            // second page, hence initial tab 1 in the first row.
            for (int k = 0; k < n; ++k)
                out.append({QStringLiteral("Track %1").arg(k), k == 32 ? 1040 : 1000 + k});
            return out;
        });
        QObject result;
        // qobject_cast gives null for a null result as well as for an object of another type, so
        // the assertion below covers both.
        std::unique_ptr<cGridSelectionTabsBackend> dialog(
            qobject_cast<cGridSelectionTabsBackend*>(builders.createTrackGridSelection(&result, 3, c.current)));
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->parent(), nullptr);
        EXPECT_EQ(QQmlEngine::objectOwnership(dialog.get()), QQmlEngine::JavaScriptOwnership);   // QML's
        EXPECT_EQ(dialog->title(), "Select track");
        EXPECT_TRUE(dialog->isSingleSelectionMode());
        EXPECT_EQ(Titles(dialog.get()), c.titles);
        EXPECT_EQ(dialog->initialTab(), c.initialTab);
        for (int t = 0; t < c.cells.size(); ++t) {
            EXPECT_EQ(dialog->grids()->at(t)->items()->count(), c.cells[t]);
            EXPECT_EQ(dialog->grids()->at(t)->columns(), c.columns);
        }
        EXPECT_EQ(dialog->grids()->at(0)->emptyInfoString(), c.emptyText);
        auto const hl = Highlighted(dialog.get());
        // An empty list has no cell to highlight; otherwise exactly one cell must carry the
        // current index.
        if (n > 0) {
            ASSERT_EQ(hl.size(), 1);
            EXPECT_EQ(Cell(dialog.get(), hl[0].first, hl[0].second)->param1(), c.current);
        }
    }
    // Index 99 belongs to no track, so nothing is highlighted. The label puts the unique index
    // before the name.
    cGridSelectionBuilders builders;
    builders.SetTrackSource([]() { return QList<cGridSelectionBuilders::sTrack>{{"Chime", 12}}; });
    std::unique_ptr<cGridSelectionTabsBackend> one(
        qobject_cast<cGridSelectionTabsBackend*>(builders.createTrackGridSelection(nullptr, 3, 99)));
    EXPECT_EQ(Cell(one.get(), 0, 0)->text(), "12: Chime");
    EXPECT_FALSE(Cell(one.get(), 0, 0)->highlighted());
}

TEST_F(cGridSelectionBuildersTest, NumberSelectionValuesAndRefusedRequests)
{
    struct sCase {
        int min, max, columns, current;
        bool even;
        QStringList texts;
    };
    // The flag called even takes every second number starting at min, whatever its parity: 1 to 10
    // gives 1, 3, 5, 7, 9. A current value outside the range, such as 9 in 0 to 4, highlights
    // nothing. A min above max is no error and gives an empty grid.
    QList<sCase> const cases = {
        {1, 10, 5, 5, true, {"1", "3", "5", "7", "9"}},
        {0, 4, 3, 9, false, {"0", "1", "2", "3", "4"}},
        {2, 2, 1, 2, true, {"2"}},
        {5, 4, 1, 0, false, {}},
    };
    cGridSelectionBuilders builders;
    for (auto const& c : cases) {
        // Makes a distinct label for each row from its range: 1 to 10 is traced as 110, 5 to 4 as
        // 504.
        SCOPED_TRACE(c.min * 100 + c.max);
        std::unique_ptr<cGridSelectionTabsBackend> dialog(qobject_cast<cGridSelectionTabsBackend*>(
            builders.createGenericNumberedGridSelection(nullptr, "Ways", 4, c.min, c.max, c.columns, c.current, c.even, 300)));
        ASSERT_TRUE(dialog);
        ASSERT_EQ(dialog->grids()->count(), 1);
        cGridSelectionBackend* grid = dialog->grids()->at(0);
        EXPECT_EQ(grid->title(), "");
        EXPECT_EQ(grid->columns(), c.columns);
        EXPECT_EQ(grid->itemHeight(), 35);
        QStringList texts;
        for (int k = 0; k < grid->items()->count(); ++k) {
            auto* item = grid->items()->at(k);
            texts << item->text();
            EXPECT_EQ(item->param1(), item->text().toInt());
            EXPECT_EQ(item->param2(), item->text().toInt());
            EXPECT_EQ(item->highlighted(), item->param1() == c.current);
        }
        EXPECT_EQ(texts, c.texts);
    }
    // Requests from QML that could not make a sound popup are logged and refused.
    EXPECT_EQ(builders.createGenericNumberedGridSelection(nullptr, "x", 1, 1, 10, 0, 1, false, 100), nullptr);
    // From 0 to 2147483647 there are 2147483648 numbers, one more than an int can count. The next
    // request comes to the same count even with every second number taken. Columns and width are
    // valid in both, so the range alone is the reason for the refusal.
    EXPECT_EQ(builders.createGenericNumberedGridSelection(nullptr, "x", 1, 0, 2147483647, 4, 1, false, 100), nullptr);
    EXPECT_EQ(builders.createGenericNumberedGridSelection(nullptr, "x", 1, -2147483647 - 1, 2147483647, 4, 1, true, 100),
              nullptr);
    EXPECT_TRUE(mLog.HasError("Numbered grid selection refused (min 1, max 10, columns 0, min width 100)"));
}

// Called from QML as the pages call them: the dialog reaches the page with its tabs, the
// engine owns it (collected once the page lets go of it), and requests QML got wrong give
// null to the page instead of a crash.
TEST_F(cGridSelectionBuildersTest, DialogsAskedForByQmlBelongToTheEngine)
{
    // Declared before the engine so that it outlives it: the context property set below is a plain
    // pointer to this object.
    cGridSelectionBuilders builders;
    // 40 tracks make pages of 32 and 8, and index 35 lies on the second, which gives the 2 tabs
    // and initial tab 1 expected below.
    builders.SetTrackSource([]() {
        QList<cGridSelectionBuilders::sTrack> out;
        for (int k = 0; k < 40; ++k)
            out.append({QStringLiteral("T%1").arg(k), k});
        return out;
    });
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("builders", &builders);
    QQmlComponent component(&engine);
    // The var property holds the script reference that keeps the dialog alive until release()
    // drops it. The counts fall back to -1 for a null dialog, and the strict comparison accepts
    // null but not undefined.
    component.setData("import QtQml 2.15\n"
                      "QtObject {\n"
                      "  property var dialog: builders.createTrackGridSelection(null, 5, 35)\n"
                      "  property int tabs: dialog ? dialog.grids.count : -1\n"
                      "  property int initialTab: dialog ? dialog.initialTab : -1\n"
                      "  property bool refused: builders.createGenericNumberedGridSelection(null, 'x', 1, 1, 10, 0, 1, "
                      "false, 100) === null\n"
                      "  function release() { dialog = null }\n"
                      "}\n",
                      QUrl());
    std::unique_ptr<QObject> page(component.create());
    ASSERT_TRUE(page) << component.errorString().toStdString();
    EXPECT_EQ(page->property("tabs").toInt(), 2);
    EXPECT_EQ(page->property("initialTab").toInt(), 1);
    EXPECT_TRUE(page->property("refused").toBool());
    // A QPointer watches the dialog without keeping it alive and turns null when it is deleted,
    // which is how the collection is noticed.
    QPointer<QObject> dialog = page->property("dialog").value<QObject*>();
    ASSERT_FALSE(dialog.isNull());
    // The engine deletes an object it owns only if that object has no parent, so a parent here
    // would keep the dialog from being collected.
    EXPECT_EQ(dialog->parent(), nullptr);

    QMetaObject::invokeMethod(page.get(), "release");
    // No event loop runs here, so deferred deletions have to be delivered by hand after a
    // collection. The limit of five rounds makes a dialog that is never collected fail the check
    // below instead of hanging the test.
    for (int i = 0; i < 5 && dialog; ++i) {
        engine.collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(dialog.isNull());
}

// The polarity hub on a unit object registered in this program.
class cOutputPolarityTest : public cSyscallFixture
{
protected:
    // Registers the unit object and the hub under the same object name while holding the poll
    // lock, then lets the lock go before pumping until they are linked. A failed assertion here
    // leaves only this method, not the test that called it.
    void Make(int localOutputs, bool mirobus)
    {
        {
            cSyscallMessagesPollLocker lock;
            mUnit = new cRecordingNetObject(cGridSelectionBuilders::OUTPUT_POLARITY_OBJECT_NAME,
                                            cGridSelectionBuilders::OUTPUT_POLARITY_PARAMETERS);
            mHub = cGridSelectionBuilders::CreateOutputPolarityHub(cGridSelectionBuilders::OUTPUT_POLARITY_OBJECT_NAME,
                                                                   localOutputs);
        }
        mBuilders.SetOutputPolarityHub(mHub, localOutputs, mirobus);
        ASSERT_TRUE(PumpUntilLinked());
    }
    // Deletes the hub before the unit it is linked to, under the same lock as their creation and
    // before the base fixture is taken down. Both pointers may still be null, which delete
    // accepts.
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            delete mHub;
            delete mUnit;
        }
        cSyscallFixture::TearDown();
    }
    // Carries changed values through to the unit: the tick comes first, then three rounds of
    // events, so that work queued by other queued work runs too, and last the pump. Pumping
    // without the tick delivers no change.
    void Flush()
    {
        Tick();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        Pump();
    }

    cRecordingNetObject* mUnit = nullptr;
    cParamHub* mHub = nullptr;
    cGridSelectionBuilders mBuilders;
};

TEST_F(cOutputPolarityTest, DialogTabsFollowTheUnit)
{
    struct sCase {
        int locals;
        bool mirobus;
        QStringList titles;
        QList<int> cells, columns, widths;
    };
    // Both rows use the one hub made for 12 outputs. The tabs follow the count and flag passed to
    // SetOutputPolarityHub, so the first row shows 4 local outputs and no Mirobus tab.
    QList<sCase> const cases = {
        {4, false, {"Local Outputs", "I/O Port Outputs"}, {4, 128}, {4, 16}, {100, 37}},
        {12, true, {"Local Outputs", "Mirobus Outputs", "I/O Port Outputs"}, {12, 128, 128}, {4, 16, 16}, {100, 37, 37}},
    };
    // Has to come before Make, while the builders have no hub yet.
    EXPECT_EQ(mBuilders.createOutputPolaritySelection(), nullptr);   // no hub yet
    EXPECT_TRUE(mLog.HasError("Output polarity selection requested without a connected unit"));
    Make(12, true);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.locals);
        mBuilders.SetOutputPolarityHub(mHub, c.locals, c.mirobus);
        std::unique_ptr<cGridSelectionTabsBackend> dialog(
            qobject_cast<cGridSelectionTabsBackend*>(mBuilders.createOutputPolaritySelection()));
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->parent(), nullptr);
        EXPECT_EQ(dialog->title(), "Select which Outputs should have Polarities Inverted");
        EXPECT_EQ(dialog->mode(), cGridSelectionTabsBackend::CHANGED_ONLY);
        // The builders are the dialog's own result object, so the popup reports confirmed changes
        // straight to their gridItemsChanged.
        EXPECT_EQ(dialog->resultObject(), &mBuilders);
        EXPECT_EQ(Titles(dialog.get()), c.titles);
        for (int t = 0; t < c.cells.size(); ++t) {
            auto* grid = dialog->grids()->at(t);
            EXPECT_EQ(grid->items()->count(), c.cells[t]);
            EXPECT_EQ(grid->columns(), c.columns[t]);
            EXPECT_EQ(grid->itemWidth(), c.widths[t]);
        }
        // The last I/O port cell shows the output counted from 1 but carries the index counted
        // from 0, together with its patch type.
        auto* last = Cell(dialog.get(), c.titles.size() - 1, 127);
        EXPECT_EQ(last->text(), "128");
        EXPECT_EQ(last->param1(), int(cChannelMapperDiscovery::IO_PORT_OUTPUT_PATCH));
        EXPECT_EQ(last->param2(), 127);
    }
}

TEST_F(cOutputPolarityTest, ConfirmedChangesReachTheUnitOnTheNextTick)
{
    Make(12, false);
    // Driver indexes count from 0, so index 2 is output 3.
    cParamHubBoolDriver* third = mBuilders.OutputPolarityDriver(cChannelMapperDiscovery::LOCAL_OUTPUT_PATCH, 2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->index(), 2);
    third->setValueFromHub(true);   // the unit reports output 3 inverted

    // Built after the driver got its value, because the cells take their ticks from the drivers
    // when the dialog is made.
    std::unique_ptr<cGridSelectionTabsBackend> dialog(
            qobject_cast<cGridSelectionTabsBackend*>(mBuilders.createOutputPolaritySelection()));
    EXPECT_TRUE(Cell(dialog.get(), 0, 2)->selected());
    EXPECT_TRUE(Cell(dialog.get(), 0, 2)->initialSelected());
    EXPECT_FALSE(Cell(dialog.get(), 0, 1)->selected());
    // Sends and then forgets whatever is still on its way, so that the counts below hold only what
    // the confirmed changes cause.
    Flush();
    mUnit->ClearReceived();

    // The popup's call (from QML, with script arrays) after unticking output 3 and ticking
    // I/O port output 128.
    {
        QQmlEngine engine;
        engine.rootContext()->setContextProperty("resultObject", &mBuilders);
        // The first array is flat, a patch type and an index for each state: (4, 2) becomes false
        // and (7, 127) becomes true.
        QQmlExpression call(engine.rootContext(), nullptr,
                            "resultObject.gridItemsChanged(0, [4, 2, 7, 127], [false, true])");
        call.evaluate();
        EXPECT_FALSE(call.hasError()) << call.error().toString().toStdString();
    }
    // The driver takes the new value at once; only the message to the unit waits for the tick.
    EXPECT_FALSE(third->value());
    Pump();
    EXPECT_TRUE(mUnit->ReceivedWithMethod(0x1002).isEmpty());   // nothing before the tick
    Flush();
    // Method ids run on from 0x1000: 12 local outputs, 128 Mirobus outputs, then the I/O ports
    // from 0x108C. Local index 2 is therefore 0x1002, and I/O port index 127 is 0x108C + 0x7F =
    // 0x110B. The value travels as one byte.
    ASSERT_EQ(mUnit->ReceivedWithMethod(0x1002).size(), 1);
    EXPECT_EQ(mUnit->ReceivedWithMethod(0x1002)[0].data, QByteArray::fromHex("00"));
    ASSERT_EQ(mUnit->ReceivedWithMethod(0x110B).size(), 1);
    EXPECT_EQ(mUnit->ReceivedWithMethod(0x110B)[0].data, QByteArray::fromHex("01"));
    mUnit->ClearReceived();

    // Input that names no output: skipped and logged, nothing sent, no other driver touched.
    struct sBad {
        QList<int> params;
        QList<bool> states;
    };
    QList<sBad> const bad = {
        {{4}, {true}},                       // pair cut short
        {{4, 65536 + 3}, {true}},            // would wrap onto 0x1003
        {{4, -1}, {true}},
        {{6, 0}, {true}},                    // Mirobus output on a hub asked for none: valid id
        {{5, 0, 9, 1}, {true, true}},        // patch types without polarity
        {{}, {true, false, true}},
    };
    for (auto const& b : bad)
        mBuilders.gridItemsChanged(0, b.params, b.states);
    EXPECT_TRUE(mLog.HasError("Invalid output polarity index 65539 for patch type 4"));
    EXPECT_TRUE(mLog.HasError("Output polarity change 0 has no patch type and index (1 params for 1 states)"));
    // One past the last of the 12 local outputs. The range is checked per patch type, since 0x1000
    // + 12 would otherwise land on the first Mirobus output.
    EXPECT_EQ(mBuilders.OutputPolarityDriver(cChannelMapperDiscovery::LOCAL_OUTPUT_PATCH, 12), nullptr);
    EXPECT_EQ(mBuilders.OutputPolarityDriver(cChannelMapperDiscovery::INPUT_CHANNEL_PATCH, 0), nullptr);
    // Index 3 is the output that 65539 would have hit after wrapping to 16 bits, so it must still
    // be unset.
    EXPECT_FALSE(mBuilders.OutputPolarityDriver(cChannelMapperDiscovery::LOCAL_OUTPUT_PATCH, 3)->value());
    Flush();
    QSet<UWORD> methods;
    for (auto const& r : mUnit->Received())
        if (r.method >= PARAMETER_BASE)   // leave out the new link's own messages
            methods.insert(r.method);
    // The Mirobus pair (6, 0) gives 0x1000 + 12 = 0x100C. It gets through although the builders
    // were told there is no Mirobus, because that flag decides which tabs are shown and not which
    // outputs exist.
    EXPECT_EQ(methods, QSet<UWORD>({0x100C}));   // only the one real output asked for
}

}   // namespace

}  // namespace test_grid_selection_builders
