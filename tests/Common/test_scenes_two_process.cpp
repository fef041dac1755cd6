// The scenes archiver and a unit in two programs on loopback: the scene_unit helper hosts a
// fake "Unit Scene Manager" and listens on 51321; this program fetches every scene over TCP
// into a folder, the helper reads those files back itself, and a restore sends them to it.
#include "Common/ScenesArchiverRestorer.h"
#include "SyscallFixture.h"
#include "TWNet/QT/NetworkConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace test_scenes_two_process {

namespace {

// Events processed and queued messages delivered until done() holds or the time is up.
bool WaitFor(std::function<bool()> const& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        SyscallMessagesPollLock();
        gRegistryRouter->SyscallPoll();
        SyscallMessagesPollUnLock();
        QThread::usleep(200);
    }
    return true;
}

class cScenesTwoProcessTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cLostCommsSenderWorker::SetRealTimePriority(1000);
        cSyscallFixture::SetUp();
        mTable = cNetworkConnection::Instance();
        ASSERT_NE(mTable, nullptr);
        mTable->InitialiseLostComms();
        QObject::connect(&mUnit, &QProcess::readyReadStandardOutput, [this] {
            while (mUnit.canReadLine())
                mLines << QString::fromLocal8Bit(mUnit.readLine()).trimmed();
        });
        mUnit.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mUnit.start(QString(ZRX_FIXTURES_BIN_DIR) + "/scene_unit", {"--reserve", "2"});
        ASSERT_TRUE(WaitFor([this] { return mLines.contains("READY"); }, 60000));
    }
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mArchiver.reset();
        }
        if (mUnit.state() != QProcess::NotRunning) {
            mUnit.write("quit\n");
            if (!mUnit.waitForFinished(5000)) {
                mUnit.kill();
                mUnit.waitForFinished(2000);
            }
        }
        mTable->UninitialiseLostComms();
        cNetworkConnection::DeleteInstance();
        cSyscallFixture::TearDown();
        cLostCommsSenderWorker::SetRealTimePriority(LOST_COMMS_SENDER_RT_PRIORITY);
    }
    bool Run(bool restore, int timeoutMs)
    {
        {
            cSyscallMessagesPollLocker lock;
            mArchiver.reset();
            mArchiver = std::make_unique<cScenesArchiverRestorer>("SM Scenes Archiver", "127.0.0.1/Unit Scene Manager",
                                                                  mDir.path(), restore);
        }
        return WaitFor([this] { return !mArchiver->IsBusy(); }, timeoutMs);
    }
    QStringList Lines(QString const& prefix) const { return mLines.filter(QRegularExpression("^" + prefix)); }

    cNetworkConnection* mTable = nullptr;
    QProcess mUnit;
    QStringList mLines;
    QTemporaryDir mDir;
    std::unique_ptr<cScenesArchiverRestorer> mArchiver;
};

TEST_F(cScenesTwoProcessTest, FetchOverLoopbackAndRestoreBack)
{
    ASSERT_TRUE(Run(false, 120000));
    ASSERT_FALSE(mArchiver->RunFailed()) << mLog.Errors().join('\n').toStdString();
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files).size(), 501);

    // The other program reads the files this one wrote.
    mUnit.write(QString("verify %1\n").arg(mDir.path()).toLocal8Bit());
    ASSERT_TRUE(WaitFor([this] { return !Lines("VERIFIED").isEmpty(); }, 30000));
    EXPECT_EQ(Lines("VERIFIED").first(), "VERIFIED files=501 same=501");

    // Restore without Scene3.dat: scene 2 is deleted on the unit, everything else arrives intact.
    ASSERT_TRUE(QFile::remove(mDir.path() + "/Scene3.dat"));
    ASSERT_TRUE(Run(true, 10000));
    EXPECT_FALSE(mArchiver->RunFailed());
    ASSERT_TRUE(WaitFor([this] { return Lines("UPLOADED 65534").size() == 1; }, 120000));
    EXPECT_EQ(Lines("UPLOADED").size(), 500);
    EXPECT_EQ(Lines("UPLOADED \\d+ same").size(), 500) << Lines("UPLOADED \\d+ differs").join(", ").toStdString();
    EXPECT_EQ(Lines("DELETED"), QStringList{"DELETED 2"});
    // (The transport may note that it runs without real-time priority; nothing else is reported.)
    QStringList const errors = mLog.Errors().filter(QRegularExpression("[Ss]cene"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// The unit goes away in the middle of a fetch: the run ends, failed, instead of waiting on.
TEST_F(cScenesTwoProcessTest, LostUnitEndsTheFetch)
{
    {
        cSyscallMessagesPollLocker lock;
        mArchiver = std::make_unique<cScenesArchiverRestorer>("SM Scenes Archiver", "127.0.0.1/Unit Scene Manager",
                                                              mDir.path(), false);
    }
    ASSERT_TRUE(WaitFor([this] { return mArchiver->CurrentSceneNumber() >= 20 && mArchiver->CurrentSceneNumber() < 500; },
                        60000));
    mUnit.kill();
    mUnit.waitForFinished(5000);
    ASSERT_TRUE(WaitFor([this] { return !mArchiver->IsBusy(); }, 20000));
    EXPECT_TRUE(mArchiver->RunFailed());
    EXPECT_TRUE(mLog.HasError("connection to the unit ended")) << mLog.Errors().join('\n').toStdString();
    EXPECT_LT(QDir(mDir.path()).entryList(QDir::Files).size(), 501);
}

} // namespace

}  // namespace test_scenes_two_process
