#pragma once
// The application's copy of the connected unit's patch tables. "SM Channel Mapper Manager"
// is linked, with sync, to the nine table parameters of the unit's "Channel Mapper": it
// answers which source feeds a patch point and which points a source feeds, patches a point
// (with the input stereo rule: the right half of a pair follows its left half), and reports
// every changed entry, one by one and, coalesced, at most once every 500 ms.
//
// The unit may refuse a source it does not have and still pass the request on to its other
// clients, and it never echoes a patch back to the client that sent it. So after our own
// patch, and after every table the unit relays, the manager asks the unit for its whole
// status and takes each table entry from it: the tables end on what the unit holds.
//
// Threads: tables are written on the message-poll thread (the unit's messages) and on the GUI
// thread (SetSourceForPatch), always under the message-poll lock; the change signals reach
// the GUI thread through queued connections. Build and retire it under the message-poll lock.
#include "Common/ChannelMapperDiscovery.h"
#include "SystemManager/QObjectCppOwned.h"

#include <QString>

class cSystemManager;

class cChannelMapperManager : public cQObjectCppOwned, public cChannelMapperDiscovery
{
    Q_OBJECT
public:
    static constexpr int COMBINED_CHANGE_DELAY_MS = 500;

    explicit cChannelMapperManager(cSystemManager& systemManager);
    ~cChannelMapperManager() override;

    // Checks the source against the unit's counts and the patch point against its table,
    // stores it (and, for the left input of a stereo pair, the partner's), sends the whole
    // table to the unit and reports the change at once. False (logged, nothing changed) for
    // an unknown source type, a channel out of its type's bounds, or an unknown patch point.
    bool SetSourceForPatch(ePatchType patchType, UWORD index, sAudioSource source);

    // The labels of the patch points that source feeds, at most maximum of them, then
    // "+ n more"; empty when it feeds none. AEC channels are not counted.
    QString assignmentsForSource(sAudioSource source, int maximum, QString const& separator);
    // The label of the source feeding that patch point; empty for no source or a bad point.
    QString assignmentForPatch(ePatchType patchType, int index);

    // Discovery side: one changed entry (message-poll thread, or the caller's for our own patch).
    void SourceChanged(ePatchType type, UWORD index, sAudioSource newSource, sAudioSource priorSource) override;
    void EntrypointMessage(cTWNetMessage& message) override;

    void UnregisterAndDeleteLater();
    // True while a combinedChanged is due.
    bool ChangesPending() const { return mChangesPending; }
    // True while the unit's status is asked for and not yet taken (message-poll lock).
    bool UnitStatusPending() const { return mStatusRequested; }

signals:
    void PatchSourceChanged(int PatchType, int IndexNumber, int SourceType, int SourceNumber, int PriorSourceType,
                            int PriorSourceNumber);
    void SourceChangedSignal(int PatchType, int Channel, int SourceType, int SourceChannel, int PriorSourceType,
                             int PriorSourceChannel);
    // At least one patch point changed during the last 500 ms.
    void combinedChanged();

public slots:
    void SourceChangedSlot(int PatchType, int Channel, int SourceType, int SourceChannel, int PriorSourceType,
                           int PriorSourceChannel);
    void anyChangesSlot();
    void anyChangesTimeoutSlot();

private:
    // The highest channel (exclusive) the unit has for a source type; -1 for an unknown type.
    long SourceBound(int sourceType) const;
    // Asks the unit object at (connection, handle) for its status; one request at a time, a
    // request made meanwhile is sent when the answer is in. Under the message-poll lock.
    void RequestUnitStatus(UWORD connectionId, UWORD handle);
    void RequestUnitStatusFor(UWORD method);
    // Takes every table entry of the unit's status record; a short or unknown record changes
    // nothing.
    void ApplyUnitStatus(cTWNetMessage const& message);
    void NotifyZoneOutputChanged(int sourceType, int sourceNumber, QObject*& alreadyNotified);

    cSystemManager* mSystemManager;
    bool mChangesPending = false;

    // The status request (message-poll lock).
    cTWNetMessage mStatusRequest;
    bool mStatusRequested = false;
    bool mStatusRequestAgain = false;
    UWORD mStatusConnectionId = INVALID_CONNECTION_ID;
    UWORD mStatusHandle = INVALID_HANDLE;
};
