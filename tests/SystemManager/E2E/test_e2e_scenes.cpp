// The presets page of the real main window with an offline ZRX-64: at connection the page
// reads the unit's 500 preset headers one at a time in order, then the user names preset 5
// "Lobby" and stores the current settings into it, changes a control group's fader, recalls
// the preset (the fader comes back on the mixer page and in the unit) and undoes the recall;
// overwriting asks first, a locked preset cannot be stored, renamed or deleted, and a delete
// asks and empties the preset.
#include "E2EMainWindow.h"

#include "SystemManager/ScenePages/SceneManagerBackend.h"

#include <QMutex>
#include <cstring>
#include <QMutexLocker>
#include <QVector>

#include <gtest/gtest.h>

namespace test_e2e_scenes {

namespace {

constexpr int PRESET = 4;            // shown as preset 5
constexpr int GROUP = 0;
constexpr UWORD GROUP_FADER = 0x7280 + GROUP;
constexpr UWORD MIXER_PARAMETERS = 33504;

struct sSent {
    UWORD method;
    QByteArray data;
};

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
        return ClickItem(ok) && WaitFor([this] { return !Shown(QStringLiteral("sceneConfirmDialog")); }, 5000);
    }
    int PageFader() { return SM().groupBackend(GROUP)->faderDriver()->networkValue(); }

    QMutex mSentLock;
    QVector<sSent> mSent;
};

UWORD SceneOf(sSent const& sent) { return UWORD((UBYTE(sent.data[0]) << 8) | UBYTE(sent.data[1])); }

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
    ASSERT_TRUE(WaitFor([this] { return Row() != nullptr; }, 5000));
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
    EXPECT_TRUE(WaitFor([this] { return RowText() == QStringLiteral("5: Lobby"); }, 5000)) << RowText().toStdString();
    EXPECT_EQ(Scenes()->sceneNameBackend().sceneLabelForIndex(PRESET), QStringLiteral("5: Lobby"));
    // A new preset's recall scope keeps everything out of a recall: the row warns of it.
    EXPECT_TRUE(WaitFor([this] { return Preset()->hasAllFiltersSet(); }, 5000));
    EXPECT_TRUE(Shown(In(Row(), QStringLiteral("recallsNothingIcon"))));
    EXPECT_TRUE(Shown(In(Row(), QStringLiteral("hasDataIcon"))));
    Screenshot(QStringLiteral("manage_presets_stored"));

    // The recall scope opened to everything (what the recall-scope dialog's OK sends).
    cUnitSceneSafesOrRecallFilter everything;
    {
        cTWNetMessage open{UWORD(cUnitSceneSafesOrRecallFilter::kMessageLength)};
        open.SetLength(UWORD(cUnitSceneSafesOrRecallFilter::kMessageLength));
        std::memset(open.GetDataBuffer(), 0, cUnitSceneSafesOrRecallFilter::kMessageLength);
        int offset = 0;
        ASSERT_TRUE(everything.GetSceneSafesOrRecallFilterFromTWNetMessage(open, offset));
    }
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
    EXPECT_TRUE(WaitFor([this] { return Shown(In(Row(), QStringLiteral("lastRecalledIcon"))); }, 5000));
    EXPECT_TRUE(
        WaitFor([this] { return ShowsText(QStringLiteral("logoBar"), QStringLiteral("Last Preset: 5: Lobby")); }, 5000));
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
    EXPECT_TRUE(WaitFor([this] { return RowText() == QStringLiteral("5: Foyer"); }, 5000)) << RowText().toStdString();
    ASSERT_TRUE(Click(QStringLiteral("sceneLockedCheckBox")));
    ASSERT_TRUE(WaitFor([this] { return Preset()->locked(); }, 10000));
    EXPECT_TRUE(WaitFor([this] { return !Item(QStringLiteral("sceneNameField"))->isEnabled(); }, 5000));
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
    EXPECT_TRUE(WaitFor([this] { return !Shown(QStringLiteral("recallScopeDialog")); }, 5000));

    // Deleting asks, then empties the preset.
    ASSERT_TRUE(WaitFor([this] { return Item(QStringLiteral("deletePresetButton"))->isEnabled(); }, 5000));
    ASSERT_TRUE(Click(QStringLiteral("deletePresetButton")));
    ASSERT_TRUE(ConfirmShows(QStringLiteral("Delete Preset 5 - are you sure?")));
    ASSERT_TRUE(ConfirmOK());
    EXPECT_TRUE(WaitFor([this] { return !Preset()->hasData(); }, 30000));
    EXPECT_TRUE(WaitFor([this] { return !Shown(In(Row(), QStringLiteral("hasDataIcon"))); }, 5000));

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
        EXPECT_TRUE(WaitFor([&] { return !Shown(QString::fromLatin1(e.editor)); }, 5000)) << e.editor;
    }
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

} // namespace test_e2e_scenes
