#pragma once
// The unit's clock: a date-time driver per unit family and the network object
// "Date Time Manager" that the driver owns. The application reads the date and time with
// 257 and sets them with 256.
//
// This program never sets the host's clock: a new time is checked, handed to the driver and
// logged. The drivers keep the unit's clock as an offset from the host clock, so that a unit
// (the offline unit too) reports the time it was set to while the host clock stays as it is.
#include "TWNet/Core/NetObject.h"

#include <QDateTime>
#include <atomic>

class QIODevice;
class cDateTimeDriver;
class cVBBoxBrindlet;

class cDateTimeManager : public cNetObject
{
public:
    static constexpr char const* OBJECT_NAME = "Date Time Manager";
    enum eMethod : UWORD { STORE_DATE_TIME = 256, GET_DATE_TIME = 257 };
    static constexpr int DATE_TIME_LENGTH = 7;

    explicit cDateTimeManager(cDateTimeDriver* driver);
    ~cDateTimeManager() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    // Takes the driver's date and time as the unit's time.
    void SyncDateTime();

    // True when the six values form a real date and time.
    static bool IsValidDateTime(UWORD year, UBYTE month, UBYTE day, UBYTE hour, UBYTE minute, UBYTE second);
    // The host clock stays as it is; the new time is only recorded in the event log.
    static void SetSystemClock(QDateTime const& local, char const* format);

private:
    void StoreDateTime(cTWNetMessage const& message);
    void GetDateTime(cTWNetMessage const& message);

    cDateTimeDriver* mDriver;
};

class cDateTimeDriver
{
public:
    cDateTimeDriver();
    virtual ~cDateTimeDriver();
    cDateTimeDriver(cDateTimeDriver const&) = delete;
    cDateTimeDriver& operator=(cDateTimeDriver const&) = delete;

    virtual void TickEvent() {}
    virtual void GetDateTime(UWORD& year, UBYTE& month, UBYTE& day, UBYTE& hour, UBYTE& minute, UBYTE& second) = 0;
    virtual void SetDateTime(UWORD year, UBYTE month, UBYTE day, UBYTE hour, UBYTE minute, UBYTE second) = 0;

    void SyncDateTime();
    cDateTimeManager* GetManager() const { return mManager; }

    // The current local date and time of the system clock.
    static void LocalNow(UWORD& year, UBYTE& month, UBYTE& day, UBYTE& hour, UBYTE& minute, UBYTE& second);

    // Seconds the unit's clock is ahead of the host clock.
    qint64 ClockOffsetSeconds() const { return mOffsetSeconds.load(); }

protected:
    // The unit's clock: the host clock plus the offset a set left.
    void ClockNow(UWORD& year, UBYTE& month, UBYTE& day, UBYTE& hour, UBYTE& minute, UBYTE& second) const;
    // Moves the unit's clock (the offset), never the host's.
    void SetClockTo(UWORD year, UBYTE month, UBYTE day, UBYTE hour, UBYTE minute, UBYTE second);

private:
    cDateTimeManager* mManager;
    std::atomic<qint64> mOffsetSeconds{0};
};

// 32- and 16-channel units: the clock is the system clock.
class cZynqDateTimeDriver : public cDateTimeDriver
{
public:
    void GetDateTime(UWORD& year, UBYTE& month, UBYTE& day, UBYTE& hour, UBYTE& minute, UBYTE& second) override;
    void SetDateTime(UWORD year, UBYTE month, UBYTE day, UBYTE hour, UBYTE minute, UBYTE second) override;
};

// 64-channel unit: the real-time clock sits on the USB co-processor. A read or a write is
// held as one pending request and goes out at the next tick, when there is a device.
class cDateTimeUSBDriver : public cDateTimeDriver
{
public:
    enum eRequest : ULONG { REQUEST_NONE = 0, REQUEST_READ = 1, REQUEST_WRITE = 2 };
    static constexpr int MESSAGE_LENGTH = 12;
    static constexpr int ANSWER_LENGTH = 8;

    // deviceFile may be null (no co-processor): nothing is sent.
    cDateTimeUSBDriver(QIODevice* deviceFile, cVBBoxBrindlet* box);

    void TickEvent() override;
    void GetDateTime(UWORD& year, UBYTE& month, UBYTE& day, UBYTE& hour, UBYTE& minute, UBYTE& second) override;
    void SetDateTime(UWORD year, UBYTE month, UBYTE day, UBYTE hour, UBYTE minute, UBYTE second) override;

    ULONG GetPendingRequest() const { return mPendingRequest; }
    ULONG GetTimeWord() const { return mTimeWord; }
    ULONG GetDateWord() const { return mDateWord; }

private:
    QIODevice* mDeviceFile;
    cVBBoxBrindlet* mBox;
    ULONG mPendingRequest = REQUEST_NONE;
    ULONG mTimeWord = 0;
    ULONG mDateWord = 0;
};
