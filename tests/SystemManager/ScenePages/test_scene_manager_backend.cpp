// The scene page backend against an offline ZRX-16 in this process (and, where the unit must
// misbehave, against a scene manager of the test's own in front of the unit's): the header
// reads at connection, the order and merging of waiting requests, the extras round trip,
// the scene items' edits, and what happens to a request the unit never answers or answers
// with a reply that does not fit.
#include "ConnectedUnitFixture.h"
#include "FakeSceneManager.h"
#include "RecallFilterFlags.h"

#include "SystemManager/ScenePages/CheckBoxGrid.h"
#include "SystemManager/ScenePages/SceneManagerBackend.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QVector>
#include <memory>

#include <gtest/gtest.h>

namespace test_scene_manager_backend {

namespace
{

struct sSent {
    UWORD method;
    QByteArray data;
    UWORD Scene() const { return data.size() >= 2 ? UWORD((UBYTE(data[0]) << 8) | UBYTE(data[1])) : UWORD(0xFFFF); }
    QByteArray Text() const { return data.mid(2, data.size() - 3); }
};

class cScenePageTest : public cConnectedUnitFixture<>
{
protected:
    // The unit (with the test's scene manager in front of it when fake), then the backend,
    // watched from its first message.
    void Build(bool fake = false)
    {
        if (fake) {
            cSyscallMessagesPollLocker lock;
            mFake = std::make_unique<cFakeSceneManager>();
            mFake->PopulateAll();
            mFake->mSilentHeaders = mSilentHeaders;
        }
        ASSERT_TRUE(BuildUnit(nZRXUnitType::ZRX_16_DUNMOLE));
        if (mNoSceneManager) {
            cSyscallMessagesPollLocker lock;
            gRegistryRouter->GetObject(gRegistryRouter->FindHandle(cSceneManagerBackend::UNIT_SCENE_MANAGER))
                ->Unregister();
        }
        TSM().PretendConnecting(mUnit, nZRXUnitType::ZRX_16_DUNMOLE, 16, 16, 0, 0);
        {
            cSyscallMessagesPollLocker lock;
            mScenes = new cSceneManagerBackend(TSM());
            mScenes->SetSendObserver([this](UWORD method, QByteArray const& data) {
                QMutexLocker sentLock(&mSentLock);
                mSent.append({method, data});
            });
            if (mBeforeLookups)
                mBeforeLookups();
        }
        // Made while the connection is built: nothing goes out before it is complete.
        ASSERT_TRUE(WaitFor([this] { return mScenes->AllLookupsDone(); }, 10000));
        WaitFor([] { return false; }, 50);
        EXPECT_TRUE(Sent().isEmpty());
        TSM().PretendConnected();
    }
    void ReleaseTestObjects() override
    {
        delete mScenes;
        mScenes = nullptr;
        mFake.reset();
    }

    bool Idle(int ms = 30000)
    {
        return WaitFor([this] { return mScenes->AllHeadersValid() && mScenes->ActiveRequestKind() == 0; }, ms);
    }
    QVector<sSent> Sent()
    {
        QMutexLocker lock(&mSentLock);
        return mSent;
    }
    // What went out besides the header reads, from the first of them on.
    QVector<sSent> SentBesidesHeaders(int from = 0)
    {
        QVector<sSent> all = Sent().mid(from), others;
        for (sSent const& s : all)
            if (s.method != cSceneManagerBackend::GET_SCENE_HEADER)
                others.append(s);
        return others;
    }
    cSceneBackend* Item(int scene) { return mScenes->sceneBackends()->at(scene); }
    // A message to the backend as from the test's scene manager (under the message-poll lock).
    void FromFake(UWORD method, QByteArray const& data)
    {
        cSyscallMessagesPollLocker lock;
        cTWNetMessage message(UWORD(data.size()));
        message.SetLength(UWORD(data.size()));
        message.mConnectionId = LOCAL_CONNECTION_ID;
        message.mDestination = mScenes->GetHandle();
        message.mSource = mFake->GetHandle();
        message.mMethod = method;
        if (!data.isEmpty())
            std::memcpy(message.GetDataBuffer(), data.constData(), size_t(data.size()));
        mScenes->EntrypointMessage(message);
    }

    cSceneManagerBackend* mScenes = nullptr;
    std::unique_ptr<cFakeSceneManager> mFake;
    QSet<UWORD> mSilentHeaders;
    bool mNoSceneManager = false;
    std::function<void()> mBeforeLookups;
    QMutex mSentLock;
    QVector<sSent> mSent;
};

QByteArray Word(UWORD w) { return QByteArray(1, char(w >> 8)) + QByteArray(1, char(w & 0xFF)); }

QByteArray HeaderNamed(QString const& name)
{
    cSceneHeader header;
    header.SetName(name);
    header.SetFlag(cSceneHeader::HAS_DATA, true);
    cTWNetMessage message;
    header.CreateTWNetMessage(message);
    return QByteArray(reinterpret_cast<char const*>(message.GetDataBuffer()), message.GetLength());
}

QStringList Texts(QSignalSpy const& spy)
{
    QStringList texts;
    for (QList<QVariant> const& args : spy)
        texts.append(args.first().toString());
    return texts;
}

} // namespace

// The 500 headers go out one at a time, scene 0 first and in order; a recall-scope fetch asked
// for before the lookups were done waits behind all of them, then the unit's filter comes.
TEST_F(cScenePageTest, HeadersAreReadInOrderBeforeAnyRequest)
{
    mBeforeLookups = [this] { mScenes->GetRecallFilter(3); };
    Build();
    QSignalSpy filter(mScenes, &cSceneManagerBackend::gotRecallFilterSignal);
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(filter.count() > 0 || filter.wait(5000));
    QVector<sSent> const sent = Sent();
    ASSERT_GE(sent.size(), 501);
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(sent[i].method, cSceneManagerBackend::GET_SCENE_HEADER) << i;
        ASSERT_EQ(sent[i].data, Word(UWORD(i))) << i;
    }
    EXPECT_EQ(sent[500].method, cSceneManagerBackend::GET_RECALL_FILTERS);
    EXPECT_EQ(sent[500].data, Word(3));
    // A new unit's presets keep everything out of a recall.
    cUnitSceneSafesOrRecallFilter const block = mScenes->RecallFilterBlock();
    EXPECT_TRUE(block.mOther.mFlags[0]);
    EXPECT_EQ(mScenes->sceneNameBackend().sceneLabelForIndex(0), QStringLiteral("1: "));
}

// Requests made while one is in flight: the latest text of each scene is sent, once; every
// store and delete goes out, for each scene; a header change is read before all of them.
// The unit ends up with what the user did last.
TEST_F(cScenePageTest, WaitingRequestsKeepTheLatestTextAndEveryStoreAndDelete)
{
    Build();
    ASSERT_TRUE(Idle());
    mScenes->SceneStoreAll(7);
    mScenes->SceneStoreAll(8);
    ASSERT_TRUE(WaitFor([this] { return Item(7)->hasData() && Item(8)->hasData(); }, 30000));
    ASSERT_TRUE(Idle());
    int const from = Sent().size();
    {
        // Nothing is answered while the test holds the lock: the first rename stays in flight.
        cSyscallMessagesPollLocker lock;
        mScenes->SetSceneName(5, QStringLiteral("A"));
        for (char const* name : {"B", "C"})
            mScenes->SetSceneName(5, QString::fromLatin1(name));
        for (char const* text : {"x", "xy", "xyz"})
            mScenes->SetSceneDescription(5, QString::fromLatin1(text));
        mScenes->SceneStoreAll(5);
        mScenes->SceneStoreAll(6);
        mScenes->SceneStoreAll(5);   // the same scene twice: stored once
        mScenes->DeleteScene(7);
        mScenes->DeleteScene(8);
        mScenes->SetSceneName(6, QStringLiteral("Six"));
        cTWNetMessage changed(2);
        changed.SetLength(2);
        changed.mMethod = PARAMETER_BASE + cSceneManagerBackend::HEADER_CHANGED_PARAMETER;
        changed.SetDataBufferUWORD(9, 0);
        mScenes->EntrypointMessage(changed);
        EXPECT_EQ(mScenes->ActiveRequestKind(), cSceneManagerBackend::KIND_SET_NAME);
    }
    ASSERT_TRUE(WaitFor([this] { return !mScenes->busy(); }, 60000));
    ASSERT_TRUE(Idle());

    struct sExpected {
        UWORD method;
        UWORD scene;
        char const* text;
    } const expected[] = {
        {cSceneManagerBackend::SET_SCENE_NAME, 5, "A"},   {cSceneManagerBackend::SET_SCENE_NAME, 5, "C"},
        {cSceneManagerBackend::SET_SCENE_NAME, 6, "Six"}, {cSceneManagerBackend::SET_SCENE_DESCRIPTION, 5, "xyz"},
        {cSceneManagerBackend::STORE_SCENE, 5, nullptr},  {cSceneManagerBackend::STORE_SCENE, 6, nullptr},
        {cSceneManagerBackend::DELETE_SCENE, 7, nullptr}, {cSceneManagerBackend::DELETE_SCENE, 8, nullptr},
    };
    QVector<sSent> const others = SentBesidesHeaders(from);
    ASSERT_EQ(others.size(), int(std::size(expected)));
    for (int i = 0; i < others.size(); ++i) {
        EXPECT_EQ(others[i].method, expected[i].method) << i;
        EXPECT_EQ(others[i].Scene(), expected[i].scene) << i;
        if (expected[i].text)
            EXPECT_EQ(others[i].Text(), QByteArray(expected[i].text)) << i;
    }
    // The changed header first: scene 9 is read before the second rename goes out.
    QVector<sSent> const all = Sent().mid(from);
    auto at = [&all](UWORD method, UWORD scene, int after = 0) {
        for (int i = after; i < all.size(); ++i)
            if (all[i].method == method && all[i].Scene() == scene)
                return i;
        return -1;
    };
    EXPECT_LT(at(cSceneManagerBackend::GET_SCENE_HEADER, 9), at(cSceneManagerBackend::SET_SCENE_NAME, 5, 1));

    // The unit's headers follow each reply; the list takes them as they come.
    EXPECT_TRUE(WaitFor([this] { return !Item(7)->hasData() && !Item(8)->hasData(); }, 10000));
    EXPECT_EQ(Item(5)->name(), QStringLiteral("C"));
    EXPECT_EQ(Item(5)->description(), QStringLiteral("xyz"));
    EXPECT_TRUE(Item(5)->hasData());
    EXPECT_EQ(Item(6)->name(), QStringLiteral("Six"));
    EXPECT_TRUE(Item(6)->hasData());
    EXPECT_EQ(mScenes->sceneNameBackend().sceneNameForIndex(6), QStringLiteral("Six"));
}

// The scene items: a rename is cut to 20 characters and sent as UTF-8; the same name sends
// nothing; the lock is sent at once and shows only when the unit's header brings it.
TEST_F(cScenePageTest, SceneItemEditsReachTheUnit)
{
    Build();
    ASSERT_TRUE(Idle());
    int from = Sent().size();
    cSceneBackend* item = Item(2);
    QSignalSpy named(item, &cSceneBackend::nameChanged);
    item->setNameFromUI(QStringLiteral("Caf\u00e9 of the long names here"));   // 27 characters
    EXPECT_EQ(item->name(), QStringLiteral("Caf\u00e9 of the long nam"));
    EXPECT_EQ(named.count(), 1);
    item->setNameFromUI(item->name());
    EXPECT_EQ(named.count(), 1);
    QString const typed = item->name();
    ASSERT_TRUE(Idle());
    QVector<sSent> others = SentBesidesHeaders(from);
    ASSERT_EQ(others.size(), 1);
    EXPECT_EQ(others[0].method, cSceneManagerBackend::SET_SCENE_NAME);
    EXPECT_EQ(others[0].data.size(), 3 + typed.toUtf8().size());
    EXPECT_EQ(QString::fromUtf8(others[0].Text()), typed);
    // The unit keeps 20 bytes of it; its header brings that back to the list.
    QString const kept = QStringLiteral("Caf\u00e9 of the long na");
    EXPECT_TRUE(WaitFor([item, kept] { return item->name() == kept; }, 10000)) << item->name().toStdString();

    from = Sent().size();
    QSignalSpy locked(item, &cSceneBackend::lockedChanged);
    item->setLockedFromUI(true);
    EXPECT_FALSE(item->locked());
    others = SentBesidesHeaders(from);
    ASSERT_EQ(others.size(), 1);
    EXPECT_EQ(others[0].method, cSceneManagerBackend::SET_SCENE_LOCKED);
    EXPECT_EQ(others[0].data, Word(2) + QByteArray(1, '\1'));
    EXPECT_TRUE(WaitFor([item] { return item->locked(); }, 10000));
    EXPECT_EQ(locked.count(), 1);
    // A locked scene refuses a rename: the user is told.
    QSignalSpy failed(mScenes, &cSceneManagerBackend::requestFailed);
    item->setNameFromUI(QStringLiteral("Other"));
    ASSERT_TRUE(failed.count() > 0 || failed.wait(10000));
    EXPECT_EQ(failed.first().first().toString(), QStringLiteral("Renaming Preset 3 was refused by the unit"));
    // The list shows again what the unit holds.
    EXPECT_TRUE(WaitFor([item, kept] { return item->name() == kept; }, 10000)) << item->name().toStdString();
}

// External control strings and a removal: stored into the scene, read back for the editor
// (MIDI first, then IP, the editor's signal after both), and removed again when empty.
TEST_F(cScenePageTest, ExternalControlStringsRoundTrip)
{
    Build();
    ASSERT_TRUE(Idle());
    int from = Sent().size();
    mScenes->setCustomMIDIAndIPForScene(12, {0x90, 0x40, 0x7F}, QStringLiteral("127.0.0.1"), true, 5000, {1, 2, 3});
    ASSERT_TRUE(WaitFor([this] { return Item(12)->hasExternalControl(); }, 30000));
    ASSERT_TRUE(Idle());
    QVector<sSent> others = SentBesidesHeaders(from);
    ASSERT_EQ(others.size(), 4);
    EXPECT_EQ(others[0].data, QByteArray::fromHex("03 90 40 7f"));
    EXPECT_EQ(others[1].method, cSceneManagerBackend::ADD_OBJECT_TO_SCENE);
    EXPECT_EQ(others[1].data.size(), 22);
    EXPECT_EQ(others[2].data.size(), 21 + 3);
    EXPECT_EQ(others[3].data.size(), 19);

    // Read back for the editor.
    mScenes->setCustomMIDIAndIPForScene(0, {}, QString(), false, 0, {});   // the shown values cleared
    ASSERT_TRUE(Idle());
    QSignalSpy ready(mScenes, &cSceneManagerBackend::customMIDIAndIPReady);
    from = Sent().size();
    mScenes->requestCustomMIDIAndIPForScene(12);
    ASSERT_TRUE(ready.wait(10000));
    others = SentBesidesHeaders(from);
    ASSERT_EQ(others.size(), 2);
    EXPECT_EQ(others[0].data, Word(12) + QByteArray("\x11Scene Custom MIDI"));
    EXPECT_EQ(others[1].data, Word(12) + QByteArray("\x0e" "Custom IP Send"));
    EXPECT_EQ(mScenes->customMIDIForScene(), (QList<int>{0x90, 0x40, 0x7F}));
    EXPECT_EQ(mScenes->customIPAddressForScene(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(mScenes->customIPIsTCPForScene());
    EXPECT_EQ(mScenes->customIPPortForScene(), 5000);
    EXPECT_EQ(mScenes->customIPMessageForScene(), (QList<int>{1, 2, 3}));

    // Emptied: both records leave the scene.
    from = Sent().size();
    mScenes->setCustomMIDIAndIPForScene(12, {}, QString(), false, 0, {});
    ASSERT_TRUE(WaitFor([this] { return !Item(12)->hasExternalControl(); }, 30000));
    ASSERT_TRUE(Idle());
    others = SentBesidesHeaders(from);
    ASSERT_EQ(others.size(), 4);
    EXPECT_EQ(others[1].method, cSceneManagerBackend::REMOVE_OBJECT_FROM_SCENE);
    EXPECT_EQ(others[1].data.size(), 20);
    EXPECT_EQ(others[3].method, cSceneManagerBackend::REMOVE_OBJECT_FROM_SCENE);
    EXPECT_EQ(others[3].data.size(), 17);
    ready.clear();
    mScenes->requestCustomMIDIAndIPForScene(12);
    ASSERT_TRUE(ready.wait(10000));
    EXPECT_TRUE(mScenes->customMIDIForScene().isEmpty());
    EXPECT_TRUE(mScenes->customIPAddressForScene().isEmpty());
    EXPECT_FALSE(mScenes->customIPIsTCPForScene());
    EXPECT_EQ(mScenes->customIPPortForScene(), 0);
}

// A unit that answers wrongly or not at all: a reply whose length does not fit the request in
// flight is not taken; a header never answered is skipped after the time-out and the user is
// told once; a store and a delete never answered are each given up in turn, the user told,
// and the page is not left waiting.
TEST_F(cScenePageTest, UnansweredOrMisfittingRepliesDoNotHoldThePage)
{
    mSilentHeaders = {3, 200};
    Build(true);
    QSignalSpy failed(mScenes, &cSceneManagerBackend::requestFailed);
    QSignalSpy dialog(&TSM(), &cSystemManager::showMainDialogSignal);
    QSignalSpy names(mScenes, &cSceneManagerBackend::sceneNamesChanged);
    ASSERT_TRUE(WaitFor([this] { return mScenes->ActiveRequestKind() == 1 && mScenes->ActiveRequestScene() == 3; }, 10000));

    // A data reply of the wrong length, and a refusal with data: neither answers the header.
    FromFake(M_REPLY_OK, QByteArray(5, '\0'));
    FromFake(M_REPLY_FAIL, QByteArray(2, '\0'));
    EXPECT_EQ(mScenes->ActiveRequestKind(), 1);
    EXPECT_EQ(mScenes->ActiveRequestScene(), 3);
    FromFake(M_REPLY_OK, HeaderNamed(QStringLiteral("Late")));
    EXPECT_TRUE(WaitFor([this] { return Item(3)->name() == QStringLiteral("Late"); }, 5000));

    // Scene 200's header never comes: skipped, told once.
    mScenes->SetRequestTimeouts(300, 300);
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(WaitFor([this] { return Item(498)->name() == QStringLiteral("Preset 499"); }, 5000));
    EXPECT_TRUE(Item(200)->name().isEmpty());
    EXPECT_EQ(Item(201)->name(), QStringLiteral("Preset 202"));
    ASSERT_TRUE(failed.count() > 0 || failed.wait(5000));
    EXPECT_EQ(failed.takeFirst().first().toString(), QStringLiteral("Preset names not received from the unit: 1"));
    ASSERT_TRUE(dialog.count() > 0 || dialog.wait(5000));
    // The names of the whole list came as a few bursts, not one signal per name.
    EXPECT_GE(names.count(), 1);
    EXPECT_LT(names.count(), 50);

    struct sLabel {
        int index;
        char const* label;
        char const* name;
    } const labels[] = {{0, "1: Preset 1", "Preset 1"}, {49, "50: ", ""}, {3, "4: Late", "Late"},
                        {-1, "0: ", ""},                {500, "501: ", ""}};
    for (sLabel const& l : labels) {
        EXPECT_EQ(mScenes->sceneNameBackend().sceneLabelForIndex(l.index), QString::fromLatin1(l.label)) << l.index;
        EXPECT_EQ(mScenes->sceneNameBackend().sceneNameForIndex(l.index), QString::fromLatin1(l.name)) << l.index;
    }

    // The fake answers neither a store nor a delete.
    dialog.clear();
    QSignalSpy busy(mScenes, &cSceneManagerBackend::busyChanged);
    mScenes->SceneStoreAll(5);
    mScenes->DeleteScene(6);
    ASSERT_TRUE(WaitFor([&] { return failed.count() >= 2; }, 10000));
    EXPECT_EQ(failed[0].first().toString(), QStringLiteral("Storing Preset 6 was not answered in time"));
    EXPECT_EQ(failed[1].first().toString(), QStringLiteral("Deleting Preset 7 was not answered in time"));
    EXPECT_TRUE(WaitFor([&] { return dialog.count() >= 2; }, 5000));
    EXPECT_TRUE(WaitFor([this] { return !mScenes->busy(); }, 5000));
    EXPECT_GE(busy.count(), 2);
    EXPECT_EQ(mScenes->ActiveRequestKind(), 0);
    {
        cSyscallMessagesPollLocker lock;
        EXPECT_EQ(mFake->mDeleted, QVector<UWORD>{6});
    }
}

// OK of the recall scope stores the grids once and lets them go: a second OK finds none and
// sends nothing. What it sends is what Copy To sends for the same grids, whatever the loaded
// scene held under flags no grid shows (here a ZRX-16's Mirobus preamps).
TEST_F(cScenePageTest, RecallScopeOKSendsTheGridsOnceAndAsCopyToDoes)
{
    Build();
    ASSERT_TRUE(Idle());
    cUnitSceneSafesOrRecallFilter nothingKept;
    nRecallFilterFlags::Fill(nothingKept, false);
    mScenes->SetUnitSceneSafesOrRecallFilter(3, nothingKept);
    mScenes->setSafesFiltersFromScene(3);
    ASSERT_TRUE(WaitFor([this] { return mScenes->combinedSafesFiltersBackend() != nullptr; }, 20000));
    ASSERT_FALSE(mScenes->RecallFilterBlock().mMirobusPres[0].mFlags[0]) << "the unit kept the scene's filter";
    cSafesFilterBackend* groups = mScenes->combinedSafesFiltersBackend()->Grid(QStringLiteral("Control Groups"));
    ASSERT_NE(groups, nullptr);
    groups->SetLeafState(sGroupSceneSafeRecallFilter::LEVEL, 1, true);   // group 2's level kept out

    int const before = Sent().size();
    mScenes->gridItemsChosen(0, {6});
    QSignalSpy changed(mScenes, &cSceneManagerBackend::combinedSafesFiltersBackendChanged);
    mScenes->applySafesFiltersToScene(3);
    EXPECT_EQ(mScenes->combinedSafesFiltersBackend(), nullptr);
    EXPECT_EQ(changed.count(), 1);
    mScenes->applySafesFiltersToScene(3);

    QVector<sSent> const sent = SentBesidesHeaders(before);
    ASSERT_EQ(sent.size(), 2);
    int const length = 2 + cUnitSceneSafesOrRecallFilter::kMessageLength;
    for (sSent const& s : sent) {
        EXPECT_EQ(s.method, cSceneManagerBackend::SET_RECALL_FILTERS);
        ASSERT_EQ(s.data.size(), length);
    }
    EXPECT_EQ(sent[0].Scene(), 6);
    EXPECT_EQ(sent[1].Scene(), 3);
    EXPECT_EQ(sent[0].data.mid(2), sent[1].data.mid(2));
    cUnitSceneSafesOrRecallFilter stored;
    ASSERT_TRUE(nRecallFilterFlags::FromMessageForm(sent[1].data.mid(2), stored));
    EXPECT_TRUE(stored.mGroups[1].mFlags[sGroupSceneSafeRecallFilter::LEVEL]);
    EXPECT_FALSE(stored.mGroups[0].mFlags[sGroupSceneSafeRecallFilter::LEVEL]);
    EXPECT_TRUE(stored.mMirobusPres[0].mFlags[0]) << "a flag no grid shows is kept out of the recall";
}

// A unit without a scene manager: every request is refused at once, nothing goes out, the
// page is never busy, and the user is told once however often the buttons are pressed.
TEST_F(cScenePageTest, AUnitWithoutASceneManagerRefusesAndTellsTheUserOnce)
{
    mNoSceneManager = true;
    Build();
    QSignalSpy failed(mScenes, &cSceneManagerBackend::requestFailed);
    QSignalSpy dialog(&TSM(), &cSystemManager::showMainDialogSignal);
    QSignalSpy busy(mScenes, &cSceneManagerBackend::busyChanged);
    mScenes->SceneStoreAll(3);
    mScenes->SetSceneName(4, QStringLiteral("Four"));
    mScenes->DeleteScene(5);
    mScenes->GetRecallFilter(6);
    mScenes->requestCustomMIDIAndIPForScene(7);
    mScenes->Recall(8);
    ASSERT_TRUE(WaitFor([&] { return failed.count() >= 6; }, 10000)) << Texts(failed).join('\n').toStdString();
    QString const told = QStringLiteral("The unit has no Unit Scene Manager: presets cannot be changed or read");
    for (QString const& text : Texts(failed))
        EXPECT_EQ(text, told);
    ASSERT_TRUE(dialog.count() > 0 || dialog.wait(5000));
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(dialog.count(), 1);
    EXPECT_EQ(dialog.first().first().toString(), told);
    EXPECT_FALSE(mScenes->busy());
    EXPECT_EQ(busy.count(), 0);
    EXPECT_EQ(mScenes->ActiveRequestKind(), 0);
    EXPECT_TRUE(Sent().isEmpty());
}

// A header answered after its time-out arrives ahead of the next scene's: it is dropped, and
// every later row shows its own scene's header (not the one before it).
TEST_F(cScenePageTest, AHeaderAnsweredAfterItsTimeOutIsNotTakenForTheNextScene)
{
    Build(true);
    {
        cSyscallMessagesPollLocker lock;
        mFake->mLateHeaders = {10};
        // Scene 10 is given up quickly; the next one has all the time it needs.
        mFake->mOnHeaderRequest = [this](UWORD scene) {
            if (scene == 10)
                mScenes->SetRequestTimeouts(300, 300);
            else if (scene == 11)
                mScenes->SetRequestTimeouts(60000, 60000);
        };
    }
    QSignalSpy failed(mScenes, &cSceneManagerBackend::requestFailed);
    ASSERT_TRUE(Idle(60000));
    EXPECT_TRUE(WaitFor([this] { return Item(498)->name() == QStringLiteral("Preset 499"); }, 5000))
        << Item(498)->name().toStdString();
    EXPECT_TRUE(Item(10)->name().isEmpty()) << Item(10)->name().toStdString();
    for (int scene : {9, 11, 12, 250})
        EXPECT_EQ(Item(scene)->name(), QStringLiteral("Preset %1").arg(scene + 1)) << scene;
    ASSERT_TRUE(failed.count() > 0 || failed.wait(5000));
    EXPECT_EQ(failed.first().first().toString(), QStringLiteral("Preset names not received from the unit: 1"));
}

// External control strings the page cannot read: the editor is not opened (it would show the
// string of the scene read before, and its OK would store that into this scene), the paired
// read is not sent, the user is told and the page goes on.
TEST_F(cScenePageTest, UnreadableExternalControlStringsDoNotOpenTheEditor)
{
    Build(true);
    ASSERT_TRUE(Idle());
    QSignalSpy ready(mScenes, &cSceneManagerBackend::customMIDIAndIPReady);
    QSignalSpy failed(mScenes, &cSceneManagerBackend::requestFailed);
    QSignalSpy dialog(&TSM(), &cSystemManager::showMainDialogSignal);
    auto inFlight = [this](int kind, int scene) {
        return WaitFor([this, kind, scene] { return mScenes->ActiveRequestKind() == kind && mScenes->ActiveRequestScene() == scene; },
                       10000);
    };
    // Scene 4 holds a string: the editor shows it.
    mScenes->requestCustomMIDIAndIPForScene(4);
    ASSERT_TRUE(inFlight(cSceneManagerBackend::KIND_GET_CUSTOM_MIDI, 4));
    FromFake(M_REPLY_OK, QByteArray::fromHex("01 03 90 40 7f"));
    ASSERT_TRUE(inFlight(cSceneManagerBackend::KIND_GET_CUSTOM_IP, 4));
    FromFake(M_REPLY_FAIL, QByteArray());
    ASSERT_TRUE(ready.wait(10000));
    EXPECT_EQ(mScenes->customMIDIForScene(), (QList<int>{0x90, 0x40, 0x7F}));

    struct sCase {
        char const* what;
        QByteArray midi;   // empty: the MIDI record is missing and the IP reply is bad
        QByteArray ip;
        char const* told;
    } const cases[] = {
        {"another version", QByteArray::fromHex("02 01 90"), {}, "brought a MIDI string that could not be read"},
        {"51 bytes", QByteArray::fromHex("01 33") + QByteArray(51, '\x10'), {},
         "brought a MIDI string that could not be read"},
        {"fewer bytes than announced", QByteArray::fromHex("01 05 90"), {},
         "brought a MIDI string that could not be read"},
        {"an IP message of another version", {}, QByteArray::fromHex("03 00"),
         "brought an IP message that could not be read"},
    };
    int scene = 5;
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        ready.clear();
        failed.clear();
        dialog.clear();
        int const from = Sent().size();
        mScenes->requestCustomMIDIAndIPForScene(scene);
        ASSERT_TRUE(inFlight(cSceneManagerBackend::KIND_GET_CUSTOM_MIDI, scene));
        if (c.midi.isEmpty()) {
            FromFake(M_REPLY_FAIL, QByteArray());
            ASSERT_TRUE(inFlight(cSceneManagerBackend::KIND_GET_CUSTOM_IP, scene));
            FromFake(M_REPLY_OK, c.ip);
        } else {
            FromFake(M_REPLY_OK, c.midi);
        }
        ASSERT_TRUE(failed.count() > 0 || failed.wait(10000));
        EXPECT_EQ(failed.first().first().toString(),
                  QStringLiteral("Reading the external control strings of Preset %1 %2").arg(scene + 1).arg(c.told));
        ASSERT_TRUE(dialog.count() > 0 || dialog.wait(5000));
        EXPECT_TRUE(WaitFor([this] { return mScenes->ActiveRequestKind() == 0 && !mScenes->busy(); }, 10000));
        WaitFor([] { return false; }, 100);
        EXPECT_EQ(ready.count(), 0);
        EXPECT_EQ(SentBesidesHeaders(from).size(), c.midi.isEmpty() ? 2 : 1) << "the paired read is not sent";
        ++scene;
    }
}

} // namespace test_scene_manager_backend
