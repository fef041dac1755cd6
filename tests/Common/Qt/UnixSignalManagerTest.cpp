#include "Common/Qt/UnixSignalManager.h"

#include <QCoreApplication>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>

namespace unix_signal_manager_test {

namespace {

// Installs the manager's handlers for the test and puts the previous ones back afterwards.
class UnixSignalManagerTest : public ::testing::Test
{
protected:
    static constexpr int kSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1};
    struct sigaction mSaved[5];

    void SetUp() override
    {
        for (int i = 0; i < 5; ++i)
            sigaction(kSignals[i], nullptr, &mSaved[i]);
    }
    void TearDown() override
    {
        for (int i = 0; i < 5; ++i)
            sigaction(kSignals[i], &mSaved[i], nullptr);
    }

    // Runs the application's event loop, raises the signal once it is running, and tells
    // whether the loop ended before the fallback timer.
    bool SignalEndsEventLoop(int signal)
    {
        bool fallbackFired = false;
        QTimer::singleShot(10, [signal] { ::raise(signal); });
        QTimer fallback;
        fallback.setSingleShot(true);
        QObject::connect(&fallback, &QTimer::timeout, [&] {
            fallbackFired = true;
            QCoreApplication::quit();
        });
        fallback.start(signal == SIGUSR1 ? 300 : 5000);
        QCoreApplication::exec();
        return !fallbackFired;
    }
};
constexpr int UnixSignalManagerTest::kSignals[];

} // namespace

TEST_F(UnixSignalManagerTest, TerminationSignalsQuitTheEventLoop)
{
    cUnixSignalManager manager;
    ASSERT_EQ(cUnixSignalManager::SetUpUnixHandler(), 0);
    ASSERT_GE(cUnixSignalManager::SignalFileDescriptor[0], 0);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        EXPECT_TRUE(SignalEndsEventLoop(signal)) << "signal " << signal;
}

TEST_F(UnixSignalManagerTest, UserSignalIsCaughtAndDropped)
{
    cUnixSignalManager manager;
    ASSERT_EQ(cUnixSignalManager::SetUpUnixHandler(), 0);
    EXPECT_FALSE(SignalEndsEventLoop(SIGUSR1));
    // Still alive, and the manager still answers a later termination signal.
    EXPECT_TRUE(SignalEndsEventLoop(SIGTERM));
}

TEST_F(UnixSignalManagerTest, LaterManagerReusesTheSocketPair)
{
    int first[2];
    {
        cUnixSignalManager manager;
        first[0] = cUnixSignalManager::SignalFileDescriptor[0];
        first[1] = cUnixSignalManager::SignalFileDescriptor[1];
    }
    cUnixSignalManager manager;
    ASSERT_EQ(cUnixSignalManager::SetUpUnixHandler(), 0);
    EXPECT_EQ(cUnixSignalManager::SignalFileDescriptor[0], first[0]);
    EXPECT_EQ(cUnixSignalManager::SignalFileDescriptor[1], first[1]);
    EXPECT_TRUE(SignalEndsEventLoop(SIGTERM));
}

}  // namespace unix_signal_manager_test
