#pragma once
// Copy and reset of one processing block of an input, a zone or a crossover way ("SM Copy
// Reset", no parameters). The backend knows no block's parameters: it finds the unit's
// per-channel objects by name, asks the source for its whole status and sends that status
// unchanged to every target; a reset asks the object to load its defaults. The per-channel
// objects (not the "- Intermediate" relays) are addressed, so both halves of a stereo pair are
// targets of their own.
//
// Requests are queued and carried out one at a time. QML calls come on the GUI thread, the
// unit's answers on the message-poll thread; the queue, the state and the kept status are
// touched only under the message-poll lock, and the answers drive the next steps directly on
// the message-poll thread. A copy without targets is never queued, so nothing can wait for a
// target that will never answer.
#include "SystemManager/QObjectCppOwned.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetMessage.h"

#include <QByteArray>
#include <QList>
#include <deque>

class cGridSelectionTabsBackend;
class cSystemManager;

class cCopyResetBackend : public cQObjectCppOwned, public cNetObject
{
    Q_OBJECT
public:
    enum eChannelCopyResetMode : int {
        CHANNEL_COPY_PEQ = 0,
        CHANNEL_COPY_SELECTOR = 1,
        CHANNEL_COPY_DELAY = 2,
        CHANNEL_COPY_LIMITER = 3,
        CHANNEL_COPY_GEQ = 4,
        CHANNEL_COPY_PEQ2 = 5,
        CHANNEL_COPY_COMP = 6,
        CHANNEL_COPY_GATE = 7,
        CHANNEL_COPY_ANC = 8,
        NUMBER_OF_CHANNEL_COPY_MODES = 9,
    };
    Q_ENUM(eChannelCopyResetMode)

    enum eChannelCopyResetObject : int {
        OBJECT_PEQ = 0,
        OBJECT_GEQ_PEQ = 1,
        OBJECT_SOURCE_SELECTOR = 2,
        OBJECT_DELAY = 3,
        OBJECT_LIMITER = 4,
        OBJECT_GEQ = 5,
        OBJECT_COMPRESSOR = 6,
        OBJECT_GATE = 7,
        OBJECT_GATE_SIDE_CHAIN_FILTER = 8,
        OBJECT_NOISE_COMPENSATOR = 9,
        OBJECT_NONE = 10,
    };

    // Input >= 0 with the rest -1; a zone: input -1, the zone, way -1; a way: input -1, the
    // zone, the 0-based way and the zone's number of ways.
    struct sCopyResetLocation {
        int input = -1;
        int zone = -1;
        int way = -1;
        int ways = -1;
        bool operator==(sCopyResetLocation const& o) const
        {
            return input == o.input && zone == o.zone && way == o.way && ways == o.ways;
        }
    };

    enum eState : int {
        STATE_IDLE = 0,
        STATE_RESET_SEEK = 1,
        STATE_COPY_SEEK_SOURCE = 2,
        STATE_COPY_WAIT_STATUS = 3,
        STATE_COPY_SEND = 4,
    };

    cCopyResetBackend(char const* name, cSystemManager& systemManager);
    ~cCopyResetBackend() override;

    Q_INVOKABLE cGridSelectionTabsBackend* createInputCopyToGridSelection(int Input, int mode);
    Q_INVOKABLE cGridSelectionTabsBackend* createInputCopyFromGridSelection(int Input, int mode);
    Q_INVOKABLE cGridSelectionTabsBackend* createZoneCopyToGridSelection(int Zone, int mode);
    Q_INVOKABLE cGridSelectionTabsBackend* createZoneCopyFromGridSelection(int Zone, int mode);
    Q_INVOKABLE cGridSelectionTabsBackend* createZoneWayCopyToGridSelection(int Zone, int Way, int mode);
    Q_INVOKABLE cGridSelectionTabsBackend* createZoneWayCopyFromGridSelection(int Zone, int Way, int mode);
    Q_INVOKABLE void resetInputElement(int WhichInput, int mode);
    Q_INVOKABLE void resetZoneElement(int WhichZone, int mode);
    Q_INVOKABLE void resetWayElement(int WhichZone, int WhichWay, int mode);
    // Copy from (one chosen source) and copy to (pairs of parameters, one pair a target).
    Q_INVOKABLE void gridItemChosen(int gridType, int param1, int param2);
    Q_INVOKABLE void gridItemsChosen(int gridType, QList<int> params);

    // The picker of a location (null, logged, for a mode outside 0-8 or a location the unit
    // does not have). The grid type packs the location and the mode.
    cGridSelectionTabsBackend* createCopyGridSelection(int mode, bool copyFrom, int input, int zone, int way);

    void ApplyCopyMode(sCopyResetLocation const& source, QList<sCopyResetLocation> targets, int mode);
    void ApplyResetMode(sCopyResetLocation const& location, int mode);

    // The grid type of a picker and back; Decode gives false when it names no location.
    int EncodeGridType(sCopyResetLocation const& location, int mode) const;
    bool DecodeGridType(int gridType, sCopyResetLocation& location, int& mode) const;
    // The unit object of a kind at a location ("" when that kind has none there).
    QByteArray ObjectName(sCopyResetLocation const& location, int object) const;
    static void GetPrimaryAndSecondaryObjectForMode(int mode, bool reset, int& primary, int& secondary);

    void FoundObject(UWORD connectionId, UWORD handle);
    void EntrypointMessage(cTWNetMessage& message) override;
    void UnregisterAndDeleteLater();

    // Inspection (message-poll lock).
    int State() const { return mState; }
    int QueuedActions() const { return int(mActions.size()); }

private:
    struct sAction {
        sCopyResetLocation source;
        QList<sCopyResetLocation> targets;
        bool reset = false;
        int object = OBJECT_NONE;
    };

    void ApplyCopyObject(sCopyResetLocation const& source, QList<sCopyResetLocation> const& targets, int object);
    void ApplyResetObject(sCopyResetLocation const& location, int object);
    void Queue(sAction const& action);
    void BeginAction();
    void NextAction();
    void SeekCurrentTargets();
    bool SetObjectPath(sCopyResetLocation const& location, int object, QByteArray& path) const;
    void FindObject(QByteArray const& path);
    bool GetStereoRHSLocation(sCopyResetLocation const& location, sCopyResetLocation& partner) const;
    bool IsStereoLHS(sCopyResetLocation const& location) const;
    bool ValidLocation(sCopyResetLocation const& location) const;
    sCopyResetLocation InputLocation(int input) const;
    sCopyResetLocation ZoneLocation(int zone) const;
    sCopyResetLocation WayLocation(int zone, int way) const;
    // A chosen cell's parameters as a location (param2 0 input, 1 zone, 2+ way).
    bool LocationOfCell(int param1, int param2, sCopyResetLocation& location) const;
    // True when the zone's (way -1) or way's graphic-EQ slot holds a GEQ-PEQ.
    bool SlotHoldsGEQPEQ(int zone, int way) const;

    cSystemManager& mSystemManager;
    std::deque<sAction> mActions;
    int mState = STATE_IDLE;
    cTWNetMessage mStatus;
    int mPendingTargets = 0;
};
