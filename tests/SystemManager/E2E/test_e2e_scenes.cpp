// The presets page of the real main window with an offline ZRX-64: at connection the page
// reads the unit's 500 preset headers one at a time in order, then the user names preset 5
// "Lobby" and stores the current settings into it, changes a control group's fader, recalls
// the preset (the fader comes back on the mixer page and in the unit) and undoes the recall;
// overwriting asks first, a locked preset cannot be stored, renamed or deleted, and a delete
// asks and empties the preset. With an offline ZRX-16, the recall-scope dialog of a stored
// preset: its grids come from the unit (none for the Mirobus, four front-panel buttons);
// everything put back in scope with "All Items" but one control group's level, OK sends the
// preset's filter once, and a recall then brings back the group left in scope while the one kept
// out stays as it was changed; Copy To sends the loaded scope to each chosen preset in turn.
#include "E2EMainWindow.h"
#include "RecallFilterFlags.h"

#include "SystemManager/ScenePages/CheckBoxGrid.h"
#include "SystemManager/ScenePages/SceneManagerBackend.h"

#include <QMutex>
#include <QMutexLocker>
#include <QVector>

#include <gtest/gtest.h>

namespace test_e2e_scenes {

namespace {

constexpr int PRESET = 4;            // shown as preset 5
constexpr int GROUP = 0;
constexpr UWORD GROUP_FADERS = 0x7280;
constexpr UWORD GROUP_FADER = GROUP_FADERS + GROUP;
constexpr UWORD MIXER_PARAMETERS = 33504;
constexpr int FILTER_DATA = 2 + cUnitSceneSafesOrRecallFilter::kMessageLength;   // scene number, block

struct sSent {
    UWORD method;
    QByteArray data;
};

UWORD SceneOf(sSent const& sent) { return UWORD((UBYTE(sent.data[0]) << 8) | UBYTE(sent.data[1])); }

class E2EScenes : public cE2EMainWindow
{
protected:
    void SetUp() override
    {
        cSceneManagerBackend::SetObserverOfNewBackends([this](UWORD method, QByteArray const& data) {
            QMutexLocker lock(&mSentLock);
            mSent.append({method, data});
        });
        cE2EMainWindow::SetUp();
    }
    void TearDown() override
    {
        cSceneManagerBackend::SetObserverOfNewBackends(nullptr);
        cE2EMainWindow::TearDown();
    }

    QVector<sSent> Sent()
    {
        QMutexLocker lock(&mSentLock);
        return mSent;
    }
    cSceneManagerBackend* Scenes() { return SM().sceneManager(); }
    cSceneBackend* Preset() { return Scenes()->sceneBackends()->at(PRESET); }
    // The list row of the preset, once the list has made it.
    QQuickItem* Row()
    {
        return ItemOfType(Window(), "SceneListItem", [](QObject* o) {
            QObject* scene = o->property("scene").value<QObject*>();
            return scene && scene->property("sceneNumber").toInt() == PRESET;
        });
    }
    // The presets page on the preset's row, the unit's headers all read.
    bool ChoosePreset()
    {
        return WaitFor([this] { return Scenes()->AllHeadersValid() && Scenes()->ActiveRequestKind() == 0; }, 120000) &&
               Click(QStringLiteral("tabManage")) && WaitShown(QStringLiteral("sceneManagerPage")) &&
               WaitFor([this] { return Row() != nullptr; }, UI_WAIT_MS) && ClickItem(Row()) &&
               WaitFor([this] { return Find(QStringLiteral("sceneList"))->property("currentIndex").toInt() == PRESET; },
                       5000);
    }
    QVector<sSent> FiltersSent(int from)
    {
        QVector<sSent> filters;
        for (sSent const& s : Sent().mid(from))
            if (s.method == cSceneManagerBackend::SET_RECALL_FILTERS)
                filters.append(s);
        return filters;
    }
    cCombinedSafesFiltersBackend* Grids() { return Scenes()->combinedSafesFiltersBackend(); }
    // The dialog opened on the chosen preset, its grids shown once the unit's filter has come.
    bool OpenRecallScope()
    {
        return Click(QStringLiteral("recallScopeButton")) && WaitShown(QStringLiteral("recallScopeDialog")) &&
               WaitFor([this] { return Grids() != nullptr; }, 20000) && WaitFor([this] { return AreasLaidOut(); }, UI_WAIT_MS);
    }
    // The area entries stand on one spot, over "All Items", until the dialog's grid has placed
    // them in its first frame after they came; a click before that would hit the last one.
    bool AreasLaidOut()
    {
        QObject* dialog = Find(QStringLiteral("recallScopeDialog"));
        int const count = Grids() ? Grids()->Grids().size() : 0;
        QQuickItem* last = count > 0 ? In(dialog, QStringLiteral("area%1").arg(count - 1)) : nullptr;
        return Shown(last) && last->y() > 0;
    }
    bool ShownInDialog(QString const& text)
    {
        return Shown(FindIn(Find(QStringLiteral("recallScopeDialog")),
                            [&](QObject* o) { return o->property("text").toString() == text; }));
    }
    bool ClickInPicker(QString const& grid, QString const& cell)
    {
        return ClickItem(In(In(Find(QStringLiteral("gridSelectionPopup")), grid), cell));
    }
    QString RowText()
    {
        QQuickItem* row = Row();
        QQuickItem* label = row ? In(row, QStringLiteral("sceneLabel")) : nullptr;
        return label ? label->property("text").toString() : QString();
    }
    bool ConfirmShows(QString const& text)
    {
        return WaitFor([&] { return Shown(QStringLiteral("sceneConfirmDialog")) &&
                                    Find(QStringLiteral("sceneConfirmDialog"))->property("messageText").toString() ==
                                        text; },
                       5000);
    }
    bool ConfirmOK()
    {
        QObject* dialog = Find(QStringLiteral("sceneConfirmDialog"));
        QQuickItem* ok = dialog ? In(dialog, QStringLiteral("okButton")) : nullptr;
        return ClickItem(ok) && WaitFor([this] { return !Shown(QStringLiteral("sceneConfirmDialog")); }, UI_WAIT_MS);
    }
    int PageFader(int group = GROUP) { return SM().groupBackend(group)->faderDriver()->networkValue(); }

    QMutex mSentLock;
    QVector<sSent> mSent;
};

} // namespace

TEST_F(E2EScenes, StoreRecallUndoRenameLockAndDeleteAPreset)
{
    ASSERT_TRUE(RunOffline(QStringLiteral("runOfflineZRX64Button")));
    ASSERT_NE(Scenes(), nullptr);
    ASSERT_TRUE(WaitFor([this] { return Scenes()->AllHeadersValid() && Scenes()->ActiveRequestKind() == 0; }, 120000))
        << Scenes()->ValidHeaderCount() << " headers read";

    // The headers, one request each, scene 0 first and in order, before anything else.
    QVector<sSent> const atConnection = Sent();
    ASSERT_GE(atConnection.size(), 500);
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(atConnection[i].method, cSceneManagerBackend::GET_SCENE_HEADER) << "request " << i;
        ASSERT_EQ(atConnection[i].data.size(), 2);
        ASSERT_EQ(SceneOf(atConnection[i]), i) << "request " << i;
    }

    ASSERT_TRUE(Click(QStringLiteral("tabManage")));
    ASSERT_TRUE(WaitShown(QStringLiteral("managePage")));
    ASSERT_TRUE(WaitShown(QStringLiteral("sceneManagerPage"))) << mWarnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Text(QStringLiteral("startupPresetButton")), QStringLiteral("None"));
    ASSERT_TRUE(WaitFor([this] { return Row() != nullptr; }, UI_WAIT_MS));
    ASSERT_TRUE(ClickItem(Row()));
    ASSERT_TRUE(WaitFor([this] { return Find(QStringLiteral("sceneList"))->property("currentIndex").toInt() == PRESET; },
                        5000));
    EXPECT_FALSE(Item(QStringLiteral("deletePresetButton"))->isEnabled()) << "an empty preset has nothing to delete";

    // Named and stored at once (an empty preset asks nothing).
    ASSERT_TRUE(Type(QStringLiteral("sceneNameField"), QStringLiteral("Lobby")));
    QTest::keyClick(Window(), Qt::Key_Return);
    EXPECT_EQ(Preset()->name(), QStringLiteral("Lobby"));
    cParamHub* unitMixer = Mirror("Mixer", MIXER_PARAMETERS);
    cParamHubCCDriver* unitFader = unitMixer->CCDriverForParam(GROUP_FADER, 0, 65535, false, false);
    ASSERT_TRUE(WaitForBuilder());
    int const stored = PageFader();
    ASSERT_TRUE(Click(QStringLiteral("storePresetButton")));
    EXPECT_FALSE(Shown(QStringLiteral("sceneConfirmDialog")));
    ASSERT_TRUE(WaitFor([this] { return Preset()->hasData(); }, 60000));
    EXPECT_TRUE(WaitFor([this] { return RowText() == QStringLiteral("5: Lobby"); }, UI_WAIT_MS)) << RowText().toStdString();
    EXPECT_EQ(Scenes()->sceneNameBackend().sceneLabelForIndex(PRESET), QStringLiteral("5: Lobby"));
    // A new preset's recall scope keeps everything out of a recall: the row warns of it.
    EXPECT_TRUE(WaitFor([this] { return Preset()->hasAllFiltersSet(); }, UI_WAIT_MS));
    EXPECT_TRUE(Shown(In(Row(), QStringLiteral("recallsNothingIcon"))));
    EXPECT_TRUE(Shown(In(Row(), QStringLiteral("hasDataIcon"))));
    Screenshot(QStringLiteral("manage_presets_stored"));

    // The recall scope opened to everything (what the recall-scope dialog's OK sends).
    cUnitSceneSafesOrRecallFilter everything;
    nRecallFilterFlags::Fill(everything, false);
    Scenes()->SetUnitSceneSafesOrRecallFilter(PRESET, everything);
    ASSERT_TRUE(WaitFor([this] { return !Preset()->hasAllFiltersSet(); }, 10000));

    // A gain changed on the mixer page, then the preset recalled: it comes back, and the undo
    // brings the change again.
    cParamHubCCDriver* pageFader = SM().groupBackend(GROUP)->faderDriver();
    int const middle = (int(pageFader->min()) + int(pageFader->max())) / 2;
    int const changed = stored == middle ? middle + 1000 : middle;
    pageFader->setValueUWORD(UWORD(changed));
    ASSERT_TRUE(WaitFor([&] { return unitFader->networkValue() == changed; }, 10000))
        << stored << " " << changed << " " << unitFader->networkValue();
    ASSERT_TRUE(Click(QStringLiteral("recallButton")));
    EXPECT_TRUE(WaitFor([&] { return unitFader->networkValue() == stored; }, 30000)) << unitFader->networkValue();
    EXPECT_TRUE(WaitFor([&] { return PageFader() == stored; }, 10000)) << PageFader();
    EXPECT_TRUE(WaitFor([this] { return Scenes()->lastSceneNumberRecalled() == PRESET; }, 10000));
    EXPECT_TRUE(WaitFor([this] { return Shown(In(Row(), QStringLiteral("lastRecalledIcon"))); }, UI_WAIT_MS));
    EXPECT_TRUE(
        WaitFor([this] { return ShowsText(QStringLiteral("logoBar"), QStringLiteral("Last Preset: 5: Lobby")); }, UI_WAIT_MS));
    ASSERT_TRUE(Click(QStringLiteral("undoRecallButton")));
    EXPECT_TRUE(WaitFor([&] { return unitFader->networkValue() == changed; }, 30000)) << unitFader->networkValue();
    EXPECT_TRUE(WaitFor([&] { return PageFader() == changed; }, 10000)) << PageFader();

    // Overwriting asks; Cancel leaves it, OK stores.
    auto stores = [this] {
        QVector<sSent> const sent = Sent();
        return std::count_if(sent.begin(), sent.end(), [](sSent const& s) {
            return s.method == cSceneManagerBackend::STORE_SCENE && SceneOf(s) == PRESET;
        });
    };
    auto const storesBefore = stores();
    ASSERT_TRUE(Click(QStringLiteral("storePresetButton")));
    ASSERT_TRUE(ConfirmShows(QStringLiteral("Overwrite Preset 5 - are you sure?")));
    Screenshot(QStringLiteral("manage_presets_overwrite"));
    ASSERT_TRUE(ConfirmOK());
    EXPECT_TRUE(WaitFor([&] { return stores() == storesBefore + 1 && Scenes()->ActiveRequestKind() == 0; }, 60000));

    // Renamed by typing; locked, which holds the name, the store and the delete.
    ASSERT_TRUE(Type(QStringLiteral("sceneNameField"), QStringLiteral("Foyer")));
    QTest::keyClick(Window(), Qt::Key_Return);
    EXPECT_TRUE(WaitFor([this] { return RowText() == QStringLiteral("5: Foyer"); }, UI_WAIT_MS)) << RowText().toStdString();
    ASSERT_TRUE(Click(QStringLiteral("sceneLockedCheckBox")));
    ASSERT_TRUE(WaitFor([this] { return Preset()->locked(); }, 10000));
    EXPECT_TRUE(WaitFor([this] { return !Item(QStringLiteral("sceneNameField"))->isEnabled(); }, UI_WAIT_MS));
    EXPECT_FALSE(Item(QStringLiteral("storePresetButton"))->isEnabled());
    EXPECT_FALSE(Item(QStringLiteral("deletePresetButton"))->isEnabled());
    EXPECT_FALSE(Item(QStringLiteral("sceneDescriptionBox"))->isEnabled());
    EXPECT_TRUE(Item(QStringLiteral("recallButton"))->isEnabled());
    Screenshot(QStringLiteral("manage_presets_locked"));
    ASSERT_TRUE(Click(QStringLiteral("sceneLockedCheckBox")));
    ASSERT_TRUE(WaitFor([this] { return !Preset()->locked(); }, 10000));

    // The recall scope of the preset: the dialog opens at once, the grids when the unit's
    // filter has come.
    ASSERT_TRUE(Click(QStringLiteral("recallScopeButton")));
    ASSERT_TRUE(WaitShown(QStringLiteral("recallScopeDialog")));
    EXPECT_TRUE(WaitFor([this] { return Scenes()->combinedSafesFiltersBackend() != nullptr; }, 10000));
    Screenshot(QStringLiteral("manage_presets_recall_scope"));
    ASSERT_TRUE(ClickItem(In(Find(QStringLiteral("recallScopeDialog")), QStringLiteral("cancelButton"))));
    EXPECT_TRUE(WaitFor([this] { return !Shown(QStringLiteral("recallScopeDialog")); }, UI_WAIT_MS));

    // Deleting asks, then empties the preset.
    ASSERT_TRUE(WaitFor([this] { return Item(QStringLiteral("deletePresetButton"))->isEnabled(); }, UI_WAIT_MS));
    ASSERT_TRUE(Click(QStringLiteral("deletePresetButton")));
    ASSERT_TRUE(ConfirmShows(QStringLiteral("Delete Preset 5 - are you sure?")));
    ASSERT_TRUE(ConfirmOK());
    EXPECT_TRUE(WaitFor([this] { return !Preset()->hasData(); }, 30000));
    EXPECT_TRUE(WaitFor([this] { return !Shown(In(Row(), QStringLiteral("hasDataIcon"))); }, UI_WAIT_MS));

    // The editors of the extras open once the unit has answered for the preset.
    struct sEditor {
        char const* button;
        char const* editor;
        char const* screenshot;
    } const editors[] = {{"externalControlButton", "externalControlEditor", "manage_presets_external_control"},
                         {"trackPlaybackButton", "trackPlaybackEditor", "manage_presets_track_playback"}};
    for (sEditor const& e : editors) {
        ASSERT_TRUE(Click(QString::fromLatin1(e.button))) << e.button;
        ASSERT_TRUE(WaitShown(QString::fromLatin1(e.editor))) << e.editor;
        Screenshot(QString::fromLatin1(e.screenshot));
        ASSERT_TRUE(ClickItem(In(Find(QString::fromLatin1(e.editor)), QStringLiteral("cancelButton")))) << e.editor;
        EXPECT_TRUE(WaitFor([&] { return !Shown(QString::fromLatin1(e.editor)); }, UI_WAIT_MS)) << e.editor;
    }
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

namespace {

constexpr int KEPT_OUT = 0;   // control group whose level the recall leaves alone
constexpr int IN_SCOPE = 1;

int LeafColumns(cSafesFilterBackend const* grid)
{
    int leaves = 0;
    for (int x = 0; x < grid->XCount(); ++x)
        leaves += grid->XNode(x)->isLeaf() ? 1 : 0;
    return leaves;
}

// The flags behind the grids a ZRX-16 shows, and those it does not: what the recall should
// leave alone and what it should bring back.
void ExpectScopeOfOneGroupLevel(sSent const& sent)
{
    cUnitSceneSafesOrRecallFilter block;
    ASSERT_TRUE(nRecallFilterFlags::FromMessageForm(sent.data.mid(2), block));
    EXPECT_TRUE(block.mGroups[KEPT_OUT].mFlags[sGroupSceneSafeRecallFilter::LEVEL]);
    EXPECT_FALSE(block.mGroups[KEPT_OUT].mFlags[sGroupSceneSafeRecallFilter::MUTE]);
    EXPECT_FALSE(block.mGroups[IN_SCOPE].mFlags[sGroupSceneSafeRecallFilter::LEVEL]);
    EXPECT_FALSE(block.mInputs[0].mFlags[0]);
    EXPECT_FALSE(block.mInputs[15].mFlags[0]);
    EXPECT_FALSE(block.mOther.mFlags[20]) << "front-panel button 1's switch, in scope";
    EXPECT_FALSE(block.mOther.mFlags[23]) << "front-panel button 4's switch, in scope";
    // No grid shows these on a ZRX-16: kept out.
    EXPECT_TRUE(block.mInputs[16].mFlags[0]) << "an input the unit does not have";
    EXPECT_TRUE(block.mOther.mFlags[24]) << "front-panel button 5";
    EXPECT_TRUE(block.mOther.mFlags[4]);
    for (auto const& preamp : block.mMirobusPres)
        EXPECT_TRUE(preamp.mFlags[0]) << "Mirobus preamps";
}

} // namespace

TEST_F(E2EScenes, RecallScopeOKStoresTheScopeARecallKeepsToItAndCopyToSendsItToEachChosenPreset)
{
    ASSERT_TRUE(RunOffline(QStringLiteral("runOfflineZRX16Button")));
    ASSERT_NE(Scenes(), nullptr);
    ASSERT_TRUE(ChoosePreset()) << mWarnings.join(QLatin1Char('\n')).toStdString();

    cParamHub* unitMixer = Mirror("Mixer", MIXER_PARAMETERS);
    cParamHubCCDriver* unitFader[2] = {
        unitMixer->CCDriverForParam(GROUP_FADERS + KEPT_OUT, 0, 65535, false, false),
        unitMixer->CCDriverForParam(GROUP_FADERS + IN_SCOPE, 0, 65535, false, false)};
    ASSERT_TRUE(WaitForBuilder());
    int const stored[2] = {PageFader(KEPT_OUT), PageFader(IN_SCOPE)};
    ASSERT_TRUE(Click(QStringLiteral("storePresetButton")));
    ASSERT_TRUE(WaitFor([this] { return Scenes()->sceneBackends()->at(PRESET)->hasData(); }, 60000));
    ASSERT_TRUE(WaitFor([this] { return Scenes()->ActiveRequestKind() == 0; }, 30000));

    // A new preset keeps everything out of its recall: every grid checked.
    ASSERT_TRUE(OpenRecallScope());
    EXPECT_EQ(Grids()->statusAll(), int(cCheckBoxGridCell::CHECKED));
    EXPECT_EQ(Grids()->Grid(QStringLiteral("Mirobus Preamps")), nullptr);
    EXPECT_FALSE(ShownInDialog(QStringLiteral("Mirobus Preamps")));
    cSafesFilterBackend* frontPanel = Grids()->Grid(QStringLiteral("Front Panel Controls"));
    ASSERT_NE(frontPanel, nullptr);
    EXPECT_EQ(LeafColumns(frontPanel), 4);
    EXPECT_TRUE(ShownInDialog(QStringLiteral("Front Panel Controls")));
    EXPECT_TRUE(ShownInDialog(QStringLiteral("I/O Port Preamps")));

    // Everything into the scope, then one group's level out again on its grid.
    ASSERT_TRUE(ClickItem(In(Find(QStringLiteral("recallScopeDialog")), QStringLiteral("allItemsBox"))));
    ASSERT_TRUE(WaitFor([this] { return Grids()->statusAll() == int(cCheckBoxGridCell::UNCHECKED); }, UI_WAIT_MS));
    ASSERT_TRUE(ClickItem(In(In(Find(QStringLiteral("recallScopeDialog")), QStringLiteral("area4")),
                             QStringLiteral("label"))));
    cSafesFilterBackend* groups = Grids()->Grid(QStringLiteral("Control Groups"));
    ASSERT_NE(groups, nullptr);
    groups->SetLeafState(sGroupSceneSafeRecallFilter::LEVEL, KEPT_OUT, true);
    EXPECT_TRUE(groups->GetLeafState(sGroupSceneSafeRecallFilter::LEVEL, KEPT_OUT));
    Screenshot(QStringLiteral("manage_presets_recall_scope_edited"));

    int const beforeOK = Sent().size();
    QObject* dialog = Find(QStringLiteral("recallScopeDialog"));
    ASSERT_TRUE(ClickItem(In(dialog, QStringLiteral("okButton"))));
    ASSERT_TRUE(WaitFor([this] { return !Shown(QStringLiteral("recallScopeDialog")); }, UI_WAIT_MS));
    ASSERT_TRUE(WaitFor([&] { return !FiltersSent(beforeOK).isEmpty(); }, 10000));
    EXPECT_EQ(Grids(), nullptr) << "the stored grids are let go";
    Scenes()->applySafesFiltersToScene(PRESET);
    QVector<sSent> const ok = FiltersSent(beforeOK);
    ASSERT_EQ(ok.size(), 1);
    EXPECT_EQ(SceneOf(ok[0]), PRESET);
    ASSERT_EQ(ok[0].data.size(), FILTER_DATA);
    // The block in its message form: 64 inputs of 204 flags and 64 mixes of 302, then the groups.
    int const groupsAt = 2 + 64 * 204 + 64 * 302;
    EXPECT_EQ(ok[0].data[groupsAt + 3 * KEPT_OUT], 1);
    EXPECT_EQ(ok[0].data[groupsAt + 3 * IN_SCOPE], 0);
    ExpectScopeOfOneGroupLevel(ok[0]);

    // Both groups' levels changed on the mixer page, then the preset recalled.
    int changed[2];
    for (int g : {KEPT_OUT, IN_SCOPE}) {
        cParamHubCCDriver* pageFader = SM().groupBackend(g)->faderDriver();
        int const middle = (int(pageFader->min()) + int(pageFader->max())) / 2 + 500 * g;
        changed[g] = stored[g] == middle ? middle + 1000 : middle;
        pageFader->setValueUWORD(UWORD(changed[g]));
        ASSERT_TRUE(WaitFor([&] { return unitFader[g]->networkValue() == changed[g]; }, 10000)) << g;
    }
    ASSERT_TRUE(Click(QStringLiteral("recallButton")));
    ASSERT_TRUE(WaitFor([this] { return Scenes()->lastSceneNumberRecalled() == PRESET; }, 30000));
    EXPECT_TRUE(WaitFor([&] { return unitFader[IN_SCOPE]->networkValue() == stored[IN_SCOPE]; }, 30000))
        << unitFader[IN_SCOPE]->networkValue();
    EXPECT_TRUE(WaitFor([&] { return PageFader(IN_SCOPE) == stored[IN_SCOPE]; }, 10000));
    EXPECT_EQ(unitFader[KEPT_OUT]->networkValue(), changed[KEPT_OUT]) << "kept out of the recall";
    EXPECT_EQ(PageFader(KEPT_OUT), changed[KEPT_OUT]);

    // The stored scope comes back from the unit; Copy To sends it to presets 10 and 8, in the
    // order the picker hands them over.
    ASSERT_TRUE(OpenRecallScope());
    groups = Grids()->Grid(QStringLiteral("Control Groups"));
    ASSERT_NE(groups, nullptr);
    EXPECT_TRUE(groups->GetLeafState(sGroupSceneSafeRecallFilter::LEVEL, KEPT_OUT));
    EXPECT_FALSE(groups->GetLeafState(sGroupSceneSafeRecallFilter::LEVEL, IN_SCOPE));
    int const beforeCopy = Sent().size();
    ASSERT_TRUE(Click(QStringLiteral("copyRecallScopeToButton")));
    ASSERT_TRUE(WaitShown(QStringLiteral("gridSelectionPopup")));
    ASSERT_TRUE(ClickInPicker(QStringLiteral("grid0"), QStringLiteral("cell9")));
    ASSERT_TRUE(ClickInPicker(QStringLiteral("grid0"), QStringLiteral("cell7")));
    ASSERT_TRUE(ClickItem(In(Find(QStringLiteral("gridSelectionPopup")), QStringLiteral("okButton"))));
    ASSERT_TRUE(WaitGone(QStringLiteral("gridSelectionPopup")));
    ASSERT_TRUE(WaitFor([&] { return FiltersSent(beforeCopy).size() >= 2; }, 10000));
    QVector<sSent> const copies = FiltersSent(beforeCopy);
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(SceneOf(copies[0]), 7);
    EXPECT_EQ(SceneOf(copies[1]), 9);
    for (sSent const& copy : copies) {
        ASSERT_EQ(copy.data.size(), FILTER_DATA);
        EXPECT_EQ(copy.data.mid(2), ok[0].data.mid(2)) << "preset " << SceneOf(copy) + 1;
    }
    EXPECT_NE(Grids(), nullptr) << "the dialog goes on showing the scope";
    ASSERT_TRUE(ClickItem(In(Find(QStringLiteral("recallScopeDialog")), QStringLiteral("cancelButton"))));
    EXPECT_TRUE(WaitFor([this] { return !Shown(QStringLiteral("recallScopeDialog")); }, UI_WAIT_MS));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

} // namespace test_e2e_scenes
