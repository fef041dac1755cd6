#pragma once
// "Email Notification Manager" (3 parameters; stored profile, receiver and trigger level).
// Its sender thread runs an idle event loop and sends nothing.
// stand-in: the full manager, whose sender thread mails the notifications, replaces it.

#include "UnitFirmware/Core/StoredCells.h"
#include "UnitFirmware/Core/UnitStandInObject.h"

#include "TWNet/Core/TWNetTypes.h"

#include <QString>

class QThread;
class cNonVolatileStorageManager;

class cEmailNotificationManager : public cUnitStandInObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 3;
    static constexpr UWORD SENTINEL_BEGINNING = 14876;
    static constexpr UWORD SENTINEL_END = 19937;
    static constexpr size_t PROFILE_SIZE = 1284;
    static constexpr size_t RECEIVER_SIZE = 512;

    cEmailNotificationManager(char const* name, char const* unitName, bool enabled,
                              cNonVolatileStorageManager& storage);
    ~cEmailNotificationManager() override;

    // Stops and waits for the sender thread (the destructor does it too).
    void StopSenderThread();
    bool IsSenderThreadRunning() const;
    UBYTE GetTriggerLevel() const;
    bool IsEnabled() const { return mEnabled; }
    QString GetUnitName() const { return mUnitName; }

private:
    QString mUnitName;
    bool mEnabled;
    cStoredCells mCells;
    QThread* mSenderThread = nullptr;
};
