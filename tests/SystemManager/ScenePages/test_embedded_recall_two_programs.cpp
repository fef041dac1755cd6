// The loop search across two units: the connected unit B is a ZRX-16 offline unit in this
// process, unit A a ZRX-32 offline unit in a program of its own on 127.0.0.1. A's scene 4
// recalls B (by its name) scene 8. Adding to B's scene 10 a recall of A's scene 4 is safe until
// B's scene 8 recalls B's scene 10; then it would close the loop B10 -> A4 -> B8 -> B10.
#include "../../fixtures/ConnectedUnitFixture.h"
#include "../../fixtures/HelperProcess.h"

#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotContinuousControllerDriver.h"
#include "SystemManager/ScenePages/EmbeddedPatchRecallInt.h"
#include "SystemManager/ScenePages/EmbeddedRecallFormBackend.h"
#include "SystemManager/ScenePages/SceneManagerBackend.h"

#include <QSignalSpy>
#include <memory>

#include <gtest/gtest.h>

namespace test_embedded_recall_two_programs
{
using namespace nEmbeddedRecall;

class EmbeddedRecallTwoProgramsTest : public cConnectedUnitFixture<>
{
protected:
    void SetUp() override
    {
        cConnectedUnitFixture::SetUp();
        mOther = std::make_unique<cHelperProcess>("offline_unit", QStringList{"2"});
        ASSERT_FALSE(mOther->WaitForLine("^READY", 60000).isEmpty());
        ASSERT_TRUE(BuildAndConnectZRX16());
        ASSERT_NE(SM().sceneManager(), nullptr);
        mForm = SM().sceneManager()->embeddedRecallBackend();
        ASSERT_NE(mForm, nullptr);
        mForm->initialise();
        {
            cSyscallMessagesPollLocker lock;
            mOtherUnit = new cEmbeddedPatchRecallInt("Test Other Unit Recalls", nullptr, "127.0.0.1/");
        }
        ASSERT_TRUE(WaitFor(
            [this] {
                cSyscallMessagesPollLocker lock;
                return mForm->Intermediate()->BothFound() && mOtherUnit->BothFound();
            },
            60000));
    }
    void ReleaseTestObjects() override
    {
        delete mOtherUnit;
        mOtherUnit = nullptr;
    }
    void TearDown() override
    {
        cConnectedUnitFixture::TearDown();
        mOther.reset();
    }
    // Stores a recall through one of the two intermediates and waits for the unit's answer.
    void Store(cEmbeddedPatchRecallInt* to, int host, QString const& unit, int target)
    {
        int stores;
        {
            cSyscallMessagesPollLocker lock;
            stores = to->StoresConfirmed();
            ASSERT_TRUE(to->storeEmbeddedRecall(host, unit, UWORD(target), 0));
        }
        ASSERT_TRUE(WaitFor(
            [&] {
                cSyscallMessagesPollLocker lock;
                return to->StoresConfirmed() > stores;
            },
            30000));
    }
    int Search(int host, int target)
    {
        mForm->setCustomIpAddress("127.0.0.1");
        mForm->sceneNumberDriver()->SetNetworkValue(target + 1);
        QSignalSpy finished(mForm, &cEmbeddedRecallFormBackend::loopSearchFinished);
        EXPECT_TRUE(mForm->checkForLoops(host, "Custom"));
        EXPECT_TRUE(WaitFor([&] { return !finished.isEmpty(); }, 60000));
        return finished.isEmpty() ? -1 : finished.first().first().toInt();
    }

    std::unique_ptr<cHelperProcess> mOther;
    cEmbeddedRecallFormBackend* mForm = nullptr;   // the scene manager's; it goes with it
    cEmbeddedPatchRecallInt* mOtherUnit = nullptr;
};

TEST_F(EmbeddedRecallTwoProgramsTest, ALoopThroughTheOtherUnitIsRefused)
{
    Store(mOtherUnit, 3, "Offline ZRX-16", 7);
    EXPECT_EQ(Search(9, 3), LS_NO_LOOP);

    Store(mForm->Intermediate(), 7, "This ZRX", 9);
    EXPECT_EQ(Search(9, 3), LS_LOOP_DETECTED);
    EXPECT_EQ(Search(8, 3), LS_NO_LOOP) << "another host scene";

    // The store of the safe one lands in B's scene 9 and is listed.
    mForm->setHostScene(8);
    mForm->sceneNumberDriver()->SetNetworkValue(4);
    mForm->storeEmbeddedRecall(8, "Custom");
    EXPECT_TRUE(WaitFor(
        [this] {
            return mForm->embeddedRecalls()->count() == 1 &&
                   mForm->embeddedRecalls()->at(0)->mUnitName == "127.0.0.1";
        },
        30000));
}

} // namespace test_embedded_recall_two_programs
