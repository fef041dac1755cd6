#include "UnitFirmware/Core/Services/EmailNotificationManager.h"

#include "Common/Qt/NonVolatileStorageManager.h"

#include <cstring>

namespace {
// The sender's idle thread: an event loop with nothing on it.
class cIdleSenderThread : public QThread
{
protected:
    void run() override { exec(); }
};
} // namespace

cEmailNotificationManager::cEmailNotificationManager(char const* name, char const* unitName, bool enabled,
                                                     cNonVolatileStorageManager& storage)
    : cUnitStandInObject(name, NUMBER_OF_PARAMETERS), mUnitName(QString::fromLocal8Bit(unitName ? unitName : "")),
      mEnabled(enabled),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, "Email Notification Manager")
{
    mCells.Take(PROFILE_SIZE);
    mCells.Take(RECEIVER_SIZE);
    mCells.Take(sizeof(UBYTE));
    if (!mCells.Close()) {
        std::memset(mCells.Cell(0), 0, PROFILE_SIZE);
        std::memset(mCells.Cell(1), 0, RECEIVER_SIZE);
        *mCells.Cell(2) = 0;
        mCells.Seal();
    }
    mSenderThread = new cIdleSenderThread;
    mSenderThread->start();
}

cEmailNotificationManager::~cEmailNotificationManager() { StopSenderThread(); }

void cEmailNotificationManager::StopSenderThread()
{
    if (mSenderThread == nullptr)
        return;
    mSenderThread->quit();
    mSenderThread->wait();
    delete mSenderThread;
    mSenderThread = nullptr;
}

bool cEmailNotificationManager::IsSenderThreadRunning() const
{
    return mSenderThread != nullptr && mSenderThread->isRunning();
}

UBYTE cEmailNotificationManager::GetTriggerLevel() const { return *mCells.Cell(2); }
