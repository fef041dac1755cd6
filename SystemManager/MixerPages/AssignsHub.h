#pragma once
// The application's one model of the connected unit's mixer assignments: inputs into zones,
// zones into zones, expander returns into zones, inputs and zones into the 32 control groups,
// and the control groups acting on each input-to-zone crosspoint.
//
// The first five relations are Bool drivers borrowed from the system manager's mixer hubs
// ("SM Mixer Hub", "SM Mix Mixer Hub", "SM ExpRet Mixer Hub"); the hubs own and retire them.
// The crosspoint group flags travel as one 32-byte parameter per crosspoint, which this hub
// ("SM Assigns Hub") links to the unit's "Mixer" and carries itself.
//
// Threads: EntrypointMessage runs on the message-poll thread and only reads the message; the
// flags reach the GUI thread through the queued internal signal/slot pair. Every table is read
// and written on the GUI thread. Tables are packed with the unit's mix count as row stride;
// parameter ids reserve 64 places per input, zone or return.
#include "SystemManager/QObjectCppOwned.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/TWNetTypes.h"

#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/GuiHandOver.h"

#include <QPointer>
#include <QVector>
#include <vector>

class cParamHub;
class cParamHubBoolDriver;
class cSystemManager;

class cAssignsHub : public cQObjectCppOwned, public cNetObject, public cGuiHandOverClient
{
    Q_OBJECT
public:
    static constexpr char const* OBJECT_NAME = "SM Assigns Hub";
    static constexpr UWORD NUMBER_OF_PARAMETERS = 4096;
    static constexpr int GROUPS = 32;
    // Parameter ids (message methods) of the relations.
    static constexpr UWORD INPUT_TO_ZONE_BASE = 0x5000;        // "Mixer", 64 x input + zone
    static constexpr UWORD ZONE_TO_ZONE_BASE = 0x5000;         // "Mix Mixer", 64 x from + to
    static constexpr UWORD INPUT_TO_GROUP_BASE = 0x72E0;       // "Mixer", 32 x input + group
    static constexpr UWORD ZONE_TO_GROUP_BASE = 0x7AE0;        // "Mixer", 32 x zone + group
    static constexpr UWORD EXPANDER_TO_ZONE_BASE = 0x3000;     // "Expander Return Mixer", 64 x return + zone
    static constexpr UWORD UNIT_CROSSPOINT_GROUPS_BASE = 0x82E0;   // "Mixer", 64 x input + zone
    // The parameter room of the ids: at most 64 inputs and mixes, 32 expander returns.
    static constexpr int MAX_CHANNELS = 64;
    static constexpr int MAX_EXPANDER_RETURNS = 32;

    // Build with the message-poll lock held (it registers itself and asks the hubs for drivers).
    explicit cAssignsHub(cSystemManager& systemManager);
    ~cAssignsHub() override;

    // The counts the tables were sized with (the unit's, within the parameter room).
    int NumberOfInputs() const { return mInputs; }
    int NumberOfMixes() const { return mMixes; }
    int NumberOfExpanderReturns() const { return mReturns; }

    // Getters and setters check their indices: one outside the unit's counts is logged, a
    // getter then answers false and a setter does nothing.
    Q_INVOKABLE bool inputToZone(int input, int zone) const;
    Q_INVOKABLE bool expanderToZone(int ret, int zone) const;
    Q_INVOKABLE bool zoneToZone(int from, int to) const;
    Q_INVOKABLE bool inputToGroup(int input, int group) const;
    Q_INVOKABLE bool zoneToGroup(int zone, int group) const;
    Q_INVOKABLE void setInputToZone(int input, int zone, bool on);
    Q_INVOKABLE void setExpanderToZone(int ret, int zone, bool on);
    Q_INVOKABLE void setZoneToZone(int from, int to, bool on);
    Q_INVOKABLE void setInputToGroup(int input, int group, bool on);
    Q_INVOKABLE void setZoneToGroup(int zone, int group, bool on);

    // Group -1: whether any group acts on the crosspoint.
    Q_INVOKABLE bool crosspointToGroup(int input, int zone, int group) const;
    Q_INVOKABLE bool crosspointToGroups(int input, int zone) const;
    Q_INVOKABLE QVector<bool> crosspointToGroupsVector(int input, int zone) const;
    Q_INVOKABLE void setCrosspointToGroup(int input, int zone, int group, bool on);
    // flags must hold exactly 32 entries, group 0 first.
    Q_INVOKABLE void setCrosspointToGroups(int input, int zone, QVector<bool> const& flags);

    // Links every crosspoint's group flags to the unit's "Mixer" (with sync).
    void CreateAssignments();
    void UnregisterAndDeleteLater();
    void UpdateComboCrosspoints(int input, int zone);
    // Sends the crosspoint's 32 flags at once to the linked objects.
    void SendCrosspointGroupMessage(int input, int zone);

    // cNetObject (message-poll thread).
    void EntrypointMessage(cTWNetMessage& message) override;

signals:
    void inputToZoneChanged(int Input, int Zone);
    void expanderToZoneChanged(int Input, int Zone);
    void zoneToZoneChanged(int ZoneFrom, int ZoneTo);
    void inputToGroupChanged(int Input, int Group);
    void zoneToGroupChanged(int Zone, int Group);
    void crosspointToGroupsChanged(int Input, int Zone);
    void InternalCrosspointGroupsChangedSignal(int Input, int Zone, QVector<bool> Flags);

public slots:
    void InternalCrosspointGroupsChangedSlot(int Input, int Zone, QVector<bool> Flags);

protected:
    // The group flags from the unit reach the GUI thread in one posted event per round, in order.
    void TakeHandOver() override;

private:
    using tDriverTable = std::vector<QPointer<cParamHubBoolDriver>>;

    // Each logs what was out of range.
    bool CheckCrosspoint(int input, int zone, char const* what) const;
    bool CheckPair(int row, int rows, int column, int columns, char const* what) const;
    // The driver at position, or null (logged) when it was never made or has gone.
    cParamHubBoolDriver* DriverAt(tDriverTable const& table, size_t position, char const* what) const;
    void SetDriver(tDriverTable const& table, size_t position, bool on, char const* what);
    // Fills one table from a hub; rowStride is the table's row length, idStride the ids'.
    template <class tEmit>
    void FillTable(tDriverTable& table, cParamHub* hub, int rows, int columns, UWORD base, int idStride,
                   tEmit emitChange);
    // A crosspoint's flags changed (by the unit or the user): listeners and the system manager.
    void AnnounceCrosspointGroups(int input, int zone);

    cSystemManager& mSystemManager;
    int const mInputs;
    int const mMixes;
    int const mReturns;
    tDriverTable mInputToZone;
    tDriverTable mZoneToZone;
    tDriverTable mInputToGroup;
    tDriverTable mZoneToGroup;
    tDriverTable mExpanderToZone;
    // mInputs x mMixes crosspoints, GROUPS flags each.
    std::vector<std::vector<bool>> mCrosspointGroups;
    std::vector<bool> mCrosspointAnyGroup;
    cTWNetMessage mOutgoingMessage;
    // Group g's flag in bit g: the message-poll thread allocates nothing per crosspoint.
    struct sCrosspointGroups {
        int input;
        int zone;
        quint32 flags;
    };
    std::vector<sCrosspointGroups> mFromUnit;   // under the hand-over's lock
    // The list last taken, emptied, given back in the next take: a connection's answers
    // come in rounds of thousands, and a list grown anew each round took fresh pages.
    std::vector<sCrosspointGroups> mFromUnitSpare;
};
