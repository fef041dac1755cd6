// The embedded recall form against a ZRX-16 offline unit in this process: recalls added to a
// scene are listed from the unit's own scene, removed again, and carried out by the unit when
// the scene is recalled; the loop search refuses recalls that would close a loop on the unit,
// and runs aside, so the GUI thread goes on meanwhile.
#include "../../fixtures/ConnectedUnitFixture.h"
#include "SystemManager/ScenePages/EmbeddedPatchRecallSceneHeaderGetter.h"
#include "../../fixtures/RecordingNetObject.h"

#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotContinuousControllerDriver.h"
#include "SystemManager/ScenePages/EmbeddedPatchRecallInt.h"
#include "SystemManager/ScenePages/EmbeddedRecallFormBackend.h"
#include "SystemManager/ScenePages/SceneManagerBackend.h"
#include "TWNet/Core/SystemBuilder.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <memory>

#include <gtest/gtest.h>

namespace test_embedded_recall_form
{
using namespace nEmbeddedRecall;

namespace
{
using nOfflineUnit::HandleOf;

QByteArray Word(UWORD w) { return QByteArray(1, char(w >> 8)) + char(w & 0xFF); }
} // namespace

class EmbeddedRecallFormTest : public cConnectedUnitFixture<>
{
protected:
    void SetUp() override
    {
        cConnectedUnitFixture::SetUp();
        ASSERT_TRUE(BuildAndConnectZRX16());
        ASSERT_NE(SM().sceneManager(), nullptr);
        mForm = SM().sceneManager()->embeddedRecallBackend();
        ASSERT_NE(mForm, nullptr);
        {
            cSyscallMessagesPollLocker lock;
            mProbe = new cRecordingNetObject("Embedded Recall Test Probe", 4);
        }
        mSceneManagerHandle = HandleOf("Unit Scene Manager");
        ASSERT_NE(mSceneManagerHandle, INVALID_HANDLE);
        mForm->initialise();
        // The lookups are answered on the message-poll thread.
        ASSERT_TRUE(WaitFor(
            [this] {
                cSyscallMessagesPollLocker lock;
                return Int() && Int()->BothFound();
            },
            20000));
    }
    void ReleaseTestObjects() override
    {
        delete mProbe;
        mProbe = nullptr;
    }

    cEmbeddedPatchRecallInt* Int() const { return mForm->Intermediate(); }

    // Shows host scene (0-based) and waits until its recalls are listed.
    void ShowHost(int scene)
    {
        int const before = Fetches();
        mForm->setHostScene(scene);
        ASSERT_TRUE(WaitFor([&] { return Fetches() > before; }, 20000));
        QCoreApplication::processEvents();
    }
    int Fetches()
    {
        cSyscallMessagesPollLocker lock;
        return Int()->FetchesCompleted();
    }
    // Adds a recall of target scene (0-based) of unitName to the host scene and waits until
    // the unit has confirmed it and the host scene has been listed again.
    void Add(int host, QString const& unitName, int target, int delay)
    {
        ShowHost(host);
        mForm->sceneNumberDriver()->SetNetworkValue(target + 1);
        mForm->delayControlDriver()->SetNetworkValue(delay);
        int stores;
        {
            cSyscallMessagesPollLocker lock;
            stores = Int()->StoresConfirmed();
        }
        int const fetches = Fetches();
        mForm->storeEmbeddedRecall(host, unitName);
        ASSERT_TRUE(WaitFor(
            [&] {
                cSyscallMessagesPollLocker lock;
                return Int()->StoresConfirmed() > stores && Int()->FetchesCompleted() > fetches;
            },
            20000));
        QCoreApplication::processEvents();
    }
    void StoreScene(int scene)
    {
        {
            cSyscallMessagesPollLocker lock;
            mProbe->ClearReceived();
            mProbe->Send(LOCAL_CONNECTION_ID, mSceneManagerHandle, 258, Word(UWORD(scene)));
        }
        ASSERT_TRUE(WaitFor([this] { return !mProbe->ReceivedWithMethod(M_REPLY_OK).isEmpty(); }, 20000));
    }
    // Runs the loop search and waits for its answer, making sure the GUI thread was free
    // meanwhile.
    int Search(int host, QString const& unitName, int target)
    {
        mForm->sceneNumberDriver()->SetNetworkValue(target + 1);
        QSignalSpy finished(mForm, &cEmbeddedRecallFormBackend::loopSearchFinished);
        QElapsedTimer call;
        call.start();
        EXPECT_TRUE(mForm->checkForLoops(host, unitName));
        EXPECT_LT(call.elapsed(), 500) << "the search ran on the GUI thread";
        EXPECT_FALSE(mForm->checkForLoops(host, unitName)) << "a second search while one runs";
        EXPECT_TRUE(WaitFor([&] { return !finished.isEmpty(); }, 60000));
        EXPECT_FALSE(mForm->loopSearchBusy());
        return finished.isEmpty() ? -1 : finished.first().first().toInt();
    }
    QStringList Listed() const
    {
        QStringList rows;
        for (cEmbeddedRecallInfo const* info : mForm->embeddedRecalls()->toList())
            rows << QString("%1 %2 %3").arg(info->mUnitName, info->mSceneName).arg(info->mDelayTime);
        return rows;
    }

    cEmbeddedRecallFormBackend* mForm = nullptr;   // the scene manager's; it goes with it
    cRecordingNetObject* mProbe = nullptr;
    UWORD mSceneManagerHandle = INVALID_HANDLE;
};

TEST_F(EmbeddedRecallFormTest, RecallsAddedToASceneAreListedRemovedAndCarriedOutByTheUnit)
{
    EXPECT_EQ(mForm->objectName(), "cEmbeddedPatchRecallForm");
    EXPECT_EQ(mForm->unitNames(), (QStringList{"This ZRX", "Custom"}));
    StoreScene(4);
    StoreScene(11);
    ShowHost(4);
    EXPECT_TRUE(Listed().isEmpty());

    Add(4, "This ZRX", 11, 64);
    Add(4, "This ZRX", 12, 256 * 61);
    mForm->setCustomIpAddress("127.0.0.9");
    Add(4, "Custom", 3, 0);
    EXPECT_EQ(Listed(), (QStringList{"Local Unit Preset 12 64", "Local Unit Preset 13 15616", "127.0.0.9 Preset 4 0"}));

    // Removing entry 1 sends the removal and lists the scene again.
    int const fetches = Fetches();
    mForm->deleteEmbeddedRecall(4, 1);
    ASSERT_TRUE(WaitFor([&] { return Fetches() > fetches; }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(Listed(), (QStringList{"Local Unit Preset 12 64", "127.0.0.9 Preset 4 0"}));

    // Another host scene lists its own (none); back on scene 5 the two are there again.
    ShowHost(5);
    EXPECT_TRUE(Listed().isEmpty());
    ShowHost(4);
    EXPECT_EQ(Listed().size(), 2);

    // Recalling scene 5 makes the unit recall scene 12 after a quarter second.
    ASSERT_TRUE([] {
        {
            cSyscallMessagesPollLocker lock;
            gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Unit Scene Manager", PARAMETER_BASE + 2,
                                                                          "Embedded Recall Test Probe", PARAMETER_BASE,
                                                                          false),
                                                 true);
        }
        return WaitForBuilder();
    }());
    {
        cSyscallMessagesPollLocker lock;
        mProbe->ClearReceived();
        mProbe->Send(LOCAL_CONNECTION_ID, mSceneManagerHandle, PARAMETER_BASE, Word(4));
    }
    ASSERT_TRUE(WaitFor([this] { return !mProbe->ReceivedWithMethod(PARAMETER_BASE).isEmpty(); }, 20000));
    EXPECT_EQ(mProbe->ReceivedWithMethod(PARAMETER_BASE).first().data, Word(11));
}

TEST_F(EmbeddedRecallFormTest, TheTargetSceneIsNamedFromTheTargetUnitsHeaders)
{
    // The scene-name getter reads all 500 headers of the unit before the name is there.
    mForm->sceneNumberDriver()->SetNetworkValue(3);
    EXPECT_EQ(mForm->selectedSceneName(), "Preset 3");
    // The getter hears of changed headers over a link the builder makes once the scene manager
    // is found: a rename before it is made, of a header the getter has read, would go unheard.
    ASSERT_TRUE(WaitFor([this] {
        cSyscallMessagesPollLocker lock;
        return mForm->SceneNameGetter() != nullptr && mForm->SceneNameGetter()->IsSceneManagerFound();
    }, 20000));
    ASSERT_TRUE(WaitForBuilder());
    {
        QByteArray rename = Word(2) + QByteArray("Lobby Music");
        rename.append('\0');
        cSyscallMessagesPollLocker lock;
        mProbe->Send(LOCAL_CONNECTION_ID, mSceneManagerHandle, 268, rename);
    }
    EXPECT_TRUE(WaitFor([this] { return mForm->selectedSceneName() == "Lobby Music"; }, 60000))
        << mForm->selectedSceneName().toStdString();
    mForm->sceneNumberDriver()->SetNetworkValue(4);
    EXPECT_EQ(mForm->selectedSceneName(), "Preset 4");

    // Another unit, by an address still being tried and then found silent: its preset 3 shows
    // its number, never this unit's name for it, also while the address is tried.
    QSignalSpy dialog(&SM(), &cSystemManager::showMainDialogSignal);
    mForm->sceneNumberDriver()->SetNetworkValue(3);
    EXPECT_EQ(mForm->selectedSceneName(), "Lobby Music");
    mForm->setCustomIpAddress("127.0.0.3");
    mForm->newUnitSelected(cEmbeddedRecallFormBackend::CUSTOM_IP_INDEX);
    EXPECT_EQ(mForm->selectedSceneName(), "Preset 3");
    mForm->sceneNumberDriver()->SetNetworkValue(4);
    mForm->sceneNumberDriver()->SetNetworkValue(3);
    EXPECT_EQ(mForm->selectedSceneName(), "Preset 3");
    ASSERT_TRUE(WaitFor([&] { return !dialog.isEmpty(); }, 20000));
    EXPECT_EQ(mForm->selectedSceneName(), "Preset 3");
    // Back to this unit: its name again, once its headers are read.
    mForm->newUnitSelected(cEmbeddedRecallFormBackend::LOCAL_UNIT_INDEX);
    EXPECT_TRUE(WaitFor([this] { return mForm->selectedSceneName() == "Lobby Music"; }, 60000))
        << mForm->selectedSceneName().toStdString();
}

TEST_F(EmbeddedRecallFormTest, RecallsThatWouldCloseALoopOnTheUnitAreRefused)
{
    // Scene 8 recalls scene 5; scenes 21 and 22 recall each other; scene 31 recalls 32 and 33,
    // which both recall 34 (no loop, 34 is met twice).
    Add(7, "This ZRX", 4, 0);
    Add(20, "This ZRX", 21, 0);
    Add(21, "This ZRX", 20, 0);
    Add(30, "This ZRX", 31, 0);
    Add(30, "This ZRX", 32, 0);
    Add(31, "This ZRX", 33, 0);
    Add(32, "This ZRX", 33, 0);

    struct sCase {
        int target;
        int expected;
        char const* what;
    } const cases[] = {
        {4, LS_LOOP_DETECTED, "the host scene itself"},
        {7, LS_LOOP_DETECTED, "a scene that recalls the host"},
        {9, LS_NO_LOOP, "a scene without recalls"},
        {21, LS_LOOP_DETECTED, "a loop that does not pass the host"},
        {30, LS_NO_LOOP, "two ways to the same scene"},
    };
    for (sCase const& c : cases)
        EXPECT_EQ(Search(4, "This ZRX", c.target), c.expected) << c.what;

    // A chain longer than the search goes is not passed as safe.
    mForm->SearchLimits().maxDepth = 2;
    EXPECT_EQ(Search(4, "This ZRX", 30), LS_WARNING);
    mForm->SearchLimits().maxDepth = sLoopSearch::MAX_DEPTH;

    // A unit nobody can reach: a name no connection knows, an address nothing answers on.
    EXPECT_EQ(Search(4, "No Such Unit", 2), LS_WARNING);
    mForm->setCustomIpAddress("127.0.0.2");
    EXPECT_EQ(Search(4, "Custom", 2), LS_WARNING);
}

TEST_F(EmbeddedRecallFormTest, AnAddressThatDoesNotAnswerIsToldAndLosingTheChosenUnitChoosesThisUnit)
{
    QSignalSpy dialog(&SM(), &cSystemManager::showMainDialogSignal);
    mForm->setCustomIpAddress(" 127.0.0.3 ");
    EXPECT_EQ(mForm->customIpAddress(), "127.0.0.3");
    mForm->newUnitSelected(cEmbeddedRecallFormBackend::CUSTOM_IP_INDEX);
    EXPECT_EQ(mForm->currentIndex(), 1);
    ASSERT_TRUE(WaitFor([&] { return !dialog.isEmpty(); }, 20000));
    EXPECT_EQ(dialog.first().first().toString(), "Unable to contact unit");

    sUnit other;
    other.Address = QHostAddress("127.0.0.4");
    other.Name = "Foyer";
    other.FindString = cEmbeddedRecallFormBackend::FIND_STRING;
    sUnit self = other;
    self.Name = "Offline ZRX-16";
    sUnit controller = other;
    controller.FindString = "RP6 Find";
    mForm->UnitFound(other);
    mForm->UnitFound(other);
    mForm->UnitFound(self);
    mForm->UnitFound(controller);
    EXPECT_EQ(mForm->unitNames(), (QStringList{"This ZRX", "Custom", "Foyer"}));
    EXPECT_TRUE(mForm->unitNameConflict("Offline ZRX-16"));
    EXPECT_FALSE(mForm->unitNameConflict("Foyer"));

    mForm->newUnitSelected(2);
    EXPECT_EQ(mForm->currentIndex(), 2);
    EXPECT_EQ(mForm->SceneNameGetter() != nullptr, true);
    mForm->UnitLost(other);
    EXPECT_EQ(mForm->currentIndex(), 0);
    EXPECT_EQ(mForm->unitNames(), (QStringList{"This ZRX", "Custom"}));
}

TEST_F(EmbeddedRecallFormTest, RetiringTheFormEndsItsSearchAndTakesItsNetworkObjects)
{
    Add(7, "This ZRX", 4, 0);
    mForm->sceneNumberDriver()->SetNetworkValue(8);
    QSignalSpy finished(mForm, &cEmbeddedRecallFormBackend::loopSearchFinished);
    QSignalSpy destroyed(mForm, &QObject::destroyed);
    ASSERT_TRUE(mForm->checkForLoops(4, "This ZRX"));
    // As the disconnection retires the backends: the scene manager takes its form along.
    TSM().ClearModels();
    EXPECT_EQ(SM().sceneManager(), nullptr);
    EXPECT_EQ(HandleOf(cEmbeddedPatchRecallInt::OBJECT_NAME), INVALID_HANDLE);
    EXPECT_EQ(HandleOf("Embedded Recall Scene Name Getter"), INVALID_HANDLE);
    EXPECT_TRUE(WaitFor([] {
        return cEmbeddedRecallFormBackend::SearchThreadsRunning() == 0 && cLoopSearcher::NumberOfPatchLoopSearchers() == 0;
    }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(destroyed.size(), 1);
    mForm = nullptr;
    QCoreApplication::processEvents();
    EXPECT_TRUE(finished.isEmpty()) << "no answer from a retired form";
}

} // namespace test_embedded_recall_form
