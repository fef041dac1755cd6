#pragma once
// Lost-comms detection: a sender thread that sends a keep-alive over every registered
// connection's UDP companion once a second, and a receiver thread that keeps a
// time-to-live per connection, warns when it runs low and declares the connection lost
// when it reaches 0.
#include "Common/Qt/ThreadController.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QMutex>
#include <atomic>

class QTimer;

constexpr UBYTE LOST_COMMS_INITIAL_TTL = 30;
constexpr UBYTE LOST_COMMS_LOW_TTL = 25;
constexpr int LOST_COMMS_PERIOD_MS = 1000;
constexpr int LOST_COMMS_SENDER_RT_PRIORITY = 60;

class cLostCommsSenderWorker : public cThreadWorker
{
    Q_OBJECT
public:
    cLostCommsSenderWorker();
    ~cLostCommsSenderWorker() override;

    // For tests: the keep-alive period (ms) and the real-time priority asked for, taken
    // by workers created afterwards. Production values: 1000 ms, 60.
    static void SetSendPeriodMs(int periodMs);
    static int GetSendPeriodMs();
    static void SetRealTimePriority(int priority);

    bool IsActive(UWORD connectionId) const;

public slots:
    void InitOnThread() override;
    void NewUDPConnectionSlot(UWORD ConnectionId);
    void ConnectionClosedSlot(UWORD ConnectionId);
    void TimerFired();
    void SendMessages();

private:
    static std::atomic<int> sSendPeriodMs;
    static std::atomic<int> sRealTimePriority;
    std::atomic<bool> mActive[MAX_NETWORK_CONNECTIONS];
    QTimer* mTimer = nullptr;
};

class cLostCommsSenderController : public cThreadController
{
    Q_OBJECT
public:
    cLostCommsSenderController();
    ~cLostCommsSenderController() override;

    void NewUDPConnection(UWORD connectionId) { emit NewUDPConnectionSignal(connectionId); }
    void ConnectionClosed(UWORD connectionId) { emit ConnectionClosedSignal(connectionId); }
    bool IsActive(UWORD connectionId) const { return mWorker->IsActive(connectionId); }

signals:
    void NewUDPConnectionSignal(UWORD ConnectionId);
    void ConnectionClosedSignal(UWORD ConnectionId);

private:
    cLostCommsSenderWorker* mWorker;
};

class cLostCommsReceiverWorker : public cThreadWorker
{
    Q_OBJECT
public:
    cLostCommsReceiverWorker();
    ~cLostCommsReceiverWorker() override;

    // For tests: the ageing period (ms) taken by workers created afterwards. Production: 1000.
    static void SetAgeingPeriodMs(int periodMs);
    static int GetAgeingPeriodMs();

    void SetReportLostComms(UWORD connectionId, bool report);
    bool GetReportLostComms(UWORD connectionId);
    // The time-to-live of a connection (0 = not watched); read from any thread.
    UBYTE GetTTL(UWORD connectionId) const;

signals:
    void UnitLowTTLWarning(UWORD ConnectionId, bool Low);

public slots:
    void InitOnThread() override;
    void ReceivedMessageSlot(UWORD LocalConnectionId);
    void NewUDPConnectionSlot(UWORD ConnectionId);
    void ConnectionClosedSlot(UWORD ConnectionId);
    void TimerFired();

private:
    void AgeTTL();
    void LogLostComms(UWORD connectionId);

    static std::atomic<int> sAgeingPeriodMs;
    std::atomic<UBYTE> mTTL[MAX_NETWORK_CONNECTIONS];
    bool mLow[MAX_NETWORK_CONNECTIONS];
    QMutex mReportMutex;
    bool mReport[MAX_NETWORK_CONNECTIONS];
    QTimer* mTimer = nullptr;
};

class cLostCommsReceiverController : public cThreadController
{
    Q_OBJECT
public:
    cLostCommsReceiverController();
    ~cLostCommsReceiverController() override;

    void ReceivedMessage(UWORD connectionId) { emit ReceivedMessageSignal(connectionId); }
    void NewUDPConnection(UWORD connectionId) { emit NewUDPConnectionSignal(connectionId); }
    void ConnectionClosed(UWORD connectionId) { emit ConnectionClosedSignal(connectionId); }
    void SetReportLostComms(UWORD connectionId, bool report) { mWorker->SetReportLostComms(connectionId, report); }
    bool GetReportLostComms(UWORD connectionId) { return mWorker->GetReportLostComms(connectionId); }
    UBYTE GetTTL(UWORD connectionId) const { return mWorker->GetTTL(connectionId); }

signals:
    void ReceivedMessageSignal(UWORD LocalConnectionId);
    void NewUDPConnectionSignal(UWORD ConnectionId);
    void ConnectionClosedSignal(UWORD ConnectionId);
    void UnitLowTTLWarning(UWORD ConnectionId, bool Low);

private:
    cLostCommsReceiverWorker* mWorker;
};
