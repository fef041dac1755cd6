// The recall-scope dialog of the presets page in the real main window, on an offline ZRX-16:
// the grids of a stored preset come from the unit (none for the Mirobus, four front-panel
// buttons); everything put back in scope with "All Items" but one control group's level, OK
// sends the preset's filter once, and a recall then brings back the group left in scope while
// the one kept out stays as it was changed; Copy To sends the loaded scope to each chosen preset
// in turn.
#include "E2EMainWindow.h"

#include "SystemManager/ScenePages/CheckBoxGrid.h"
#include "SystemManager/ScenePages/SceneManagerBackend.h"

#include <QMutex>
#include <QMutexLocker>
#include <QVector>
#include <cstring>

#include <gtest/gtest.h>

namespace test_e2e_recall_scope {

namespace {

constexpr int PRESET = 4;   // shown as preset 5
constexpr int KEPT_OUT = 0;   // control group whose level the recall leaves alone
constexpr int IN_SCOPE = 1;
constexpr UWORD GROUP_FADER = 0x7280;
constexpr UWORD MIXER_PARAMETERS = 33504;
constexpr int FILTER_DATA = 2 + cUnitSceneSafesOrRecallFilter::kMessageLength;   // scene number, block

struct sSent {
    UWORD method;
    QByteArray data;
    UWORD Scene() const { return UWORD((UBYTE(data[0]) << 8) | UBYTE(data[1])); }
};

class E2ERecallScope : public cE2EMainWindow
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

    QVector<sSent> FiltersSent(int from)
    {
        QMutexLocker lock(&mSentLock);
        QVector<sSent> filters;
        for (int i = from; i < mSent.size(); ++i)
            if (mSent[i].method == cSceneManagerBackend::SET_RECALL_FILTERS)
                filters.append(mSent[i]);
        return filters;
    }
    int SentCount()
    {
        QMutexLocker lock(&mSentLock);
        return mSent.size();
    }
    cSceneManagerBackend* Scenes() { return SM().sceneManager(); }
    cCombinedSafesFiltersBackend* Grids() { return Scenes()->combinedSafesFiltersBackend(); }
    QQuickItem* Row(int scene)
    {
        return ItemOfType(Window(), "SceneListItem", [scene](QObject* o) {
            QObject* item = o->property("scene").value<QObject*>();
            return item && item->property("sceneNumber").toInt() == scene;
        });
    }
    // The dialog opened on the chosen preset (its opening transition over, so that clicks land
    // where its items end up), its grids shown once the unit's filter has come.
    bool OpenRecallScope()
    {
        return Click(QStringLiteral("recallScopeButton")) && WaitShown(QStringLiteral("recallScopeDialog")) &&
               WaitFor([this] { return Find(QStringLiteral("recallScopeDialog"))->property("opened").toBool(); },
                       5000) &&
               WaitFor([this] { return Grids() != nullptr; }, 20000) && WaitFor([this] { return AreasLaidOut(); }, 5000);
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
        QQuickItem* item = In(In(Find(QStringLiteral("gridSelectionPopup")), grid), cell);
        return ClickItem(item);
    }
    int PageFader(int group) { return SM().groupBackend(group)->faderDriver()->networkValue(); }

    QMutex mSentLock;
    QVector<sSent> mSent;
};

int LeafColumns(cSafesFilterBackend const* grid)
{
    int leaves = 0;
    for (int x = 0; x < grid->XCount(); ++x)
        leaves += grid->XNode(x)->isLeaf() ? 1 : 0;
    return leaves;
}

cUnitSceneSafesOrRecallFilter BlockOf(sSent const& sent)
{
    cUnitSceneSafesOrRecallFilter block;
    cTWNetMessage message{UWORD(cUnitSceneSafesOrRecallFilter::kMessageLength)};
    message.SetLength(UWORD(cUnitSceneSafesOrRecallFilter::kMessageLength));
    std::memcpy(message.GetDataBuffer(), sent.data.constData() + 2, cUnitSceneSafesOrRecallFilter::kMessageLength);
    int offset = 0;
    EXPECT_TRUE(block.GetSceneSafesOrRecallFilterFromTWNetMessage(message, offset));
    return block;
}

// The flags behind the grids a ZRX-16 shows, and those it does not: what the recall should
// leave alone and what it should bring back.
void ExpectScopeOfOneGroupLevel(cUnitSceneSafesOrRecallFilter const& block)
{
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

TEST_F(E2ERecallScope, OKStoresTheScopeARecallKeepsToItAndCopyToSendsItToEachChosenPreset)
{
    ASSERT_TRUE(RunOffline(QStringLiteral("runOfflineZRX16Button")));
    ASSERT_NE(Scenes(), nullptr);
    ASSERT_TRUE(WaitFor([this] { return Scenes()->AllHeadersValid() && Scenes()->ActiveRequestKind() == 0; }, 120000));
    ASSERT_TRUE(Click(QStringLiteral("tabManage")));
    ASSERT_TRUE(WaitShown(QStringLiteral("sceneManagerPage"))) << mWarnings.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(WaitFor([this] { return Row(PRESET) != nullptr; }, 5000));
    ASSERT_TRUE(ClickItem(Row(PRESET)));
    ASSERT_TRUE(WaitFor(
        [this] { return Find(QStringLiteral("sceneList"))->property("currentIndex").toInt() == PRESET; }, 5000));

    cParamHub* unitMixer = Mirror("Mixer", MIXER_PARAMETERS);
    cParamHubCCDriver* unitFader[2] = {
        unitMixer->CCDriverForParam(GROUP_FADER + KEPT_OUT, 0, 65535, false, false),
        unitMixer->CCDriverForParam(GROUP_FADER + IN_SCOPE, 0, 65535, false, false)};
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
    ASSERT_TRUE(WaitFor([this] { return Grids()->statusAll() == int(cCheckBoxGridCell::UNCHECKED); }, 5000));
    ASSERT_TRUE(ClickItem(In(In(Find(QStringLiteral("recallScopeDialog")), QStringLiteral("area4")),
                             QStringLiteral("label"))));
    cSafesFilterBackend* groups = Grids()->Grid(QStringLiteral("Control Groups"));
    ASSERT_NE(groups, nullptr);
    groups->SetLeafState(sGroupSceneSafeRecallFilter::LEVEL, KEPT_OUT, true);
    EXPECT_TRUE(groups->GetLeafState(sGroupSceneSafeRecallFilter::LEVEL, KEPT_OUT));
    Screenshot(QStringLiteral("manage_presets_recall_scope_edited"));

    int const beforeOK = SentCount();
    QObject* dialog = Find(QStringLiteral("recallScopeDialog"));
    ASSERT_TRUE(ClickItem(In(dialog, QStringLiteral("okButton"))));
    ASSERT_TRUE(WaitFor([this] { return !Shown(QStringLiteral("recallScopeDialog")); }, 5000));
    ASSERT_TRUE(WaitFor([&] { return !FiltersSent(beforeOK).isEmpty(); }, 10000));
    EXPECT_EQ(Grids(), nullptr) << "the stored grids are let go";
    Scenes()->applySafesFiltersToScene(PRESET);
    QVector<sSent> const ok = FiltersSent(beforeOK);
    ASSERT_EQ(ok.size(), 1);
    EXPECT_EQ(ok[0].Scene(), PRESET);
    ASSERT_EQ(ok[0].data.size(), FILTER_DATA);
    // The block in its message form: 64 inputs of 204 flags and 64 mixes of 302, then the groups.
    int const groupsAt = 2 + 64 * 204 + 64 * 302;
    EXPECT_EQ(ok[0].data[groupsAt + 3 * KEPT_OUT], 1);
    EXPECT_EQ(ok[0].data[groupsAt + 3 * IN_SCOPE], 0);
    ExpectScopeOfOneGroupLevel(BlockOf(ok[0]));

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
    int const beforeCopy = SentCount();
    ASSERT_TRUE(Click(QStringLiteral("copyRecallScopeToButton")));
    ASSERT_TRUE(WaitShown(QStringLiteral("gridSelectionPopup")));
    ASSERT_TRUE(ClickInPicker(QStringLiteral("grid0"), QStringLiteral("cell9")));
    ASSERT_TRUE(ClickInPicker(QStringLiteral("grid0"), QStringLiteral("cell7")));
    ASSERT_TRUE(ClickItem(In(Find(QStringLiteral("gridSelectionPopup")), QStringLiteral("okButton"))));
    ASSERT_TRUE(WaitGone(QStringLiteral("gridSelectionPopup")));
    ASSERT_TRUE(WaitFor([&] { return FiltersSent(beforeCopy).size() >= 2; }, 10000));
    QVector<sSent> const copies = FiltersSent(beforeCopy);
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies[0].Scene(), 7);
    EXPECT_EQ(copies[1].Scene(), 9);
    for (sSent const& copy : copies) {
        ASSERT_EQ(copy.data.size(), FILTER_DATA);
        EXPECT_EQ(copy.data.mid(2), ok[0].data.mid(2)) << "preset " << copy.Scene() + 1;
    }
    EXPECT_NE(Grids(), nullptr) << "the dialog goes on showing the scope";
    ASSERT_TRUE(ClickItem(In(Find(QStringLiteral("recallScopeDialog")), QStringLiteral("cancelButton"))));
    EXPECT_TRUE(WaitFor([this] { return !Shown(QStringLiteral("recallScopeDialog")); }, 5000));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

} // namespace test_e2e_recall_scope
