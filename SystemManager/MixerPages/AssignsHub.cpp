// The assigns hub: driver tables borrowed from the mixer hubs, and the crosspoint group
// flags that it links, receives and sends itself.
#include "SystemManager/MixerPages/AssignsHub.h"

#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"
#include "UnitFirmware/Core/ProcessingObject.h"

#include <QMetaType>
#include <algorithm>

namespace
{
// The unit's counts within the room its parameter ids leave.
int Bounded(int count, int room, char const* what)
{
    // Negative counts become 0 and larger ones the room, so 70 inputs are kept as 64. The id
    // ranges lie end to end: input-to-group ids start at 0x72E0 and take 32 x 64 = 0x800 places,
    // up to 0x7AE0 where zone-to-group begins. A 65th input would therefore address zone 0's
    // groups.
    int const bounded = std::max(0, std::min(count, room));
    if (bounded != count)
        TRACE_ERR("Assigns hub: the unit reports %d %s; %d are kept", count, what, bounded);
    return bounded;
}
} // namespace

// The counts are fixed here for the object's lifetime and every table is sized from them. The flag
// tables must be sized before the links are made, because the slot that stores received flags
// checks its indices against the counts only, not against the tables.
cAssignsHub::cAssignsHub(cSystemManager& systemManager)
    : cQObjectCppOwned(&systemManager), cNetObject(OBJECT_NAME, NUMBER_OF_PARAMETERS, false, false),
      mSystemManager(systemManager),
      mInputs(Bounded(systemManager.unitNumberOfInputs(), MAX_CHANNELS, "inputs")),
      mMixes(Bounded(systemManager.unitNumberOfMixes(), MAX_CHANNELS, "mixes")),
      mReturns(Bounded(systemManager.unitNumberOfExpanderReturns(), MAX_EXPANDER_RETURNS, "expander returns"))
{
    setObjectName(QString::fromLatin1(OBJECT_NAME));
    // A queued connection copies its arguments through Qt's meta-type system, and the internal
    // signal carries a QVector<bool> across threads.
    qRegisterMetaType<QVector<bool>>("QVector<bool>");

    size_t const crosspoints = size_t(mInputs) * size_t(mMixes);
    mCrosspointGroups.assign(crosspoints, std::vector<bool>(GROUPS, false));
    mCrosspointAnyGroup.assign(crosspoints, false);

    FillTable(mInputToZone, systemManager.MixerHub(), mInputs, mMixes, INPUT_TO_ZONE_BASE, 64,
              [this](int input, int zone) { emit inputToZoneChanged(input, zone); });
    FillTable(mZoneToZone, systemManager.MixMixerHub(), mMixes, mMixes, ZONE_TO_ZONE_BASE, 64,
              [this](int from, int to) { emit zoneToZoneChanged(from, to); });
    FillTable(mInputToGroup, systemManager.MixerHub(), mInputs, GROUPS, INPUT_TO_GROUP_BASE, GROUPS,
              [this](int input, int group) { emit inputToGroupChanged(input, group); });
    FillTable(mZoneToGroup, systemManager.MixerHub(), mMixes, GROUPS, ZONE_TO_GROUP_BASE, GROUPS,
              [this](int zone, int group) { emit zoneToGroupChanged(zone, group); });
    FillTable(mExpanderToZone, systemManager.ExpanderReturnMixerHub(), mReturns, mMixes, EXPANDER_TO_ZONE_BASE, 64,
              [this](int ret, int zone) { emit expanderToZoneChanged(ret, zone); });

    CreateAssignments();
}

// Unregistering comes before Forget, so that no further message can queue a hand-over for this
// object once its pending one has been dropped.
cAssignsHub::~cAssignsHub()
{
    cSyscallMessagesPollLocker lock;
    Unregister();
    cGuiHandOver::Instance()->Forget(*this);
}

template <class tEmit>
void cAssignsHub::FillTable(tDriverTable& table, cParamHub* hub, int rows, int columns, UWORD base, int idStride,
                            tEmit emitChange)
{
    // Every place starts as null, so without a hub the table still has its full size and each
    // lookup ends in the logged "no driver" path instead of an index past the end.
    table.assign(size_t(rows) * size_t(columns), nullptr);
    if (!hub) {
        if (rows > 0 && columns > 0)
            TRACE_ERR("Assigns hub: no mixer hub for the relation at 0x%X", base);
        return;
    }
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            // The id and the table position use different strides. With 16 mixes, input 2 to zone
            // 3 has id 0x5000 + 64 x 2 + 3 = 0x5083 but sits at position 2 x 16 + 3 = 35.
            cParamHubBoolDriver* driver =
                hub->BoolDriverForParam(static_cast<UWORD>(base + idStride * row + column), false);
            table[size_t(row) * size_t(columns) + size_t(column)] = driver;
            // The driver's signal does not say which pair it belongs to, so the lambda keeps row
            // and column by value. With this hub as context object, the connection ends when the
            // hub is destroyed.
            if (driver)
                connect(driver, &cParamHubBoolDriver::valueChanged, this,
                        [emitChange, row, column]() { emitChange(row, column); });
        }
}

void cAssignsHub::CreateAssignments()
{
    // Queued, because the signal is emitted on the message-poll thread while the slot writes
    // GUI-thread tables. Unique, because this method is public: a second call would otherwise make
    // the slot run twice per signal.
    connect(this, &cAssignsHub::InternalCrosspointGroupsChangedSignal, this,
            &cAssignsHub::InternalCrosspointGroupsChangedSlot,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    if (!gSystemBuilder) {
        TRACE_ERR("No system builder to link \"%s\"", GetName());
        return;
    }
    cSyscallMessagesPollLocker lock;
    sParameterLinkingCommand command;
    mSystemManager.SetConnectedUnitPath(command.mSourcePath, "Mixer", sizeof(command.mSourcePath));
    command.SetDestinationPath(GetName());
    command.Sync = true;
    command.Remove = false;
    command.DataGram = false;
    for (int input = 0; input < mInputs; ++input)
        for (int zone = 0; zone < mMixes; ++zone) {
            // Source and destination share the offset 64 x input + zone, which is what lets
            // EntrypointMessage recover the crosspoint from the id alone. Input 1, zone 2 gives
            // offset 66, so 0x8322 at the unit feeds PARAMETER_BASE + 66 here.
            command.SourceParam = static_cast<UWORD>(UNIT_CROSSPOINT_GROUPS_BASE + 64 * input + zone);
            command.DestParam = static_cast<UWORD>(PARAMETER_BASE + 64 * input + zone);
            gSystemBuilder->AddLinkCommandToList(command, true);
        }
}

// Unregisters at once, so that no messages arrive while the object waits for the event loop to
// delete it. The destructor then calls Unregister a second time.
void cAssignsHub::UnregisterAndDeleteLater()
{
    {
        cSyscallMessagesPollLocker lock;
        Unregister();
    }
    deleteLater();
}

// ---- index checks

bool cAssignsHub::CheckPair(int row, int rows, int column, int columns, char const* what) const
{
    // Row and column are checked separately because a packed position can be valid for a wrong
    // pair: with 16 mixes, input 0 with zone 16 would land on position 16, which is input 1 with
    // zone 0.
    if (row >= 0 && row < rows && column >= 0 && column < columns)
        return true;
    TRACE_ERR("Assigns hub: %s %d/%d outside %d x %d; ignored", what, row, column, rows, columns);
    return false;
}

bool cAssignsHub::CheckCrosspoint(int input, int zone, char const* what) const
{
    return CheckPair(input, mInputs, zone, mMixes, what);
}

cParamHubBoolDriver* cAssignsHub::DriverAt(tDriverTable const& table, size_t position, char const* what) const
{
    // The tables hold QPointers, so a driver that its hub has destroyed reads as null here rather
    // than dangling.
    cParamHubBoolDriver* driver = position < table.size() ? table[position].data() : nullptr;
    if (!driver)
        TRACE_ERR("Assigns hub: no driver for %s at %d", what, int(position));
    return driver;
}

// Only the driver is written. The hub's change signal follows from the driver's own valueChanged,
// connected in FillTable, so user edits and unit changes reach listeners by the same path.
void cAssignsHub::SetDriver(tDriverTable const& table, size_t position, bool on, char const* what)
{
    if (cParamHubBoolDriver* driver = DriverAt(table, position, what))
        driver->setValue(on);
}

// ---- the five driver relations

bool cAssignsHub::inputToZone(int input, int zone) const
{
    if (!CheckPair(input, mInputs, zone, mMixes, "input to zone"))
        return false;
    // A missing driver reads as not assigned, the same answer as for an index out of range. The
    // other four getters do likewise.
    cParamHubBoolDriver* d = DriverAt(mInputToZone, size_t(input) * size_t(mMixes) + size_t(zone), "input to zone");
    return d && d->value();
}

bool cAssignsHub::expanderToZone(int ret, int zone) const
{
    if (!CheckPair(ret, mReturns, zone, mMixes, "expander return to zone"))
        return false;
    cParamHubBoolDriver* d =
        DriverAt(mExpanderToZone, size_t(ret) * size_t(mMixes) + size_t(zone), "expander return to zone");
    return d && d->value();
}

bool cAssignsHub::zoneToZone(int from, int to) const
{
    if (!CheckPair(from, mMixes, to, mMixes, "zone to zone"))
        return false;
    cParamHubBoolDriver* d = DriverAt(mZoneToZone, size_t(from) * size_t(mMixes) + size_t(to), "zone to zone");
    return d && d->value();
}

bool cAssignsHub::inputToGroup(int input, int group) const
{
    if (!CheckPair(input, mInputs, group, GROUPS, "input in group"))
        return false;
    // The group tables are packed with GROUPS as stride, the same as their ids, so here position
    // and id offset agree: input 2 in group 5 is 69 in both.
    cParamHubBoolDriver* d = DriverAt(mInputToGroup, size_t(input) * GROUPS + size_t(group), "input in group");
    return d && d->value();
}

bool cAssignsHub::zoneToGroup(int zone, int group) const
{
    if (!CheckPair(zone, mMixes, group, GROUPS, "zone in group"))
        return false;
    cParamHubBoolDriver* d = DriverAt(mZoneToGroup, size_t(zone) * GROUPS + size_t(group), "zone in group");
    return d && d->value();
}

void cAssignsHub::setInputToZone(int input, int zone, bool on)
{
    if (CheckPair(input, mInputs, zone, mMixes, "input to zone"))
        SetDriver(mInputToZone, size_t(input) * size_t(mMixes) + size_t(zone), on, "input to zone");
}

void cAssignsHub::setExpanderToZone(int ret, int zone, bool on)
{
    if (CheckPair(ret, mReturns, zone, mMixes, "expander return to zone"))
        SetDriver(mExpanderToZone, size_t(ret) * size_t(mMixes) + size_t(zone), on, "expander return to zone");
}

void cAssignsHub::setZoneToZone(int from, int to, bool on)
{
    if (CheckPair(from, mMixes, to, mMixes, "zone to zone"))
        SetDriver(mZoneToZone, size_t(from) * size_t(mMixes) + size_t(to), on, "zone to zone");
}

void cAssignsHub::setInputToGroup(int input, int group, bool on)
{
    if (CheckPair(input, mInputs, group, GROUPS, "input in group"))
        SetDriver(mInputToGroup, size_t(input) * GROUPS + size_t(group), on, "input in group");
}

void cAssignsHub::setZoneToGroup(int zone, int group, bool on)
{
    if (CheckPair(zone, mMixes, group, GROUPS, "zone in group"))
        SetDriver(mZoneToGroup, size_t(zone) * GROUPS + size_t(group), on, "zone in group");
}

// ---- crosspoint group flags

bool cAssignsHub::crosspointToGroup(int input, int zone, int group) const
{
    if (!CheckCrosspoint(input, zone, "crosspoint"))
        return false;
    size_t const x = size_t(input) * size_t(mMixes) + size_t(zone);
    // -1 has to be handled before the range check below, which would log and refuse it.
    if (group == -1)
        return mCrosspointAnyGroup[x];
    if (group < 0 || group >= GROUPS) {
        TRACE_ERR("Assigns hub: group %d of crosspoint %d/%d outside the %d groups; ignored", group, input, zone,
                  GROUPS);
        return false;
    }
    return mCrosspointGroups[x][size_t(group)];
}

bool cAssignsHub::crosspointToGroups(int input, int zone) const
{
    if (!CheckCrosspoint(input, zone, "crosspoint"))
        return false;
    return mCrosspointAnyGroup[size_t(input) * size_t(mMixes) + size_t(zone)];
}

QVector<bool> cAssignsHub::crosspointToGroupsVector(int input, int zone) const
{
    // Callers get 32 entries even for a bad crosspoint, so they can index by group without
    // checking the size.
    if (!CheckCrosspoint(input, zone, "crosspoint"))
        return QVector<bool>(GROUPS, false);
    std::vector<bool> const& flags = mCrosspointGroups[size_t(input) * size_t(mMixes) + size_t(zone)];
    QVector<bool> copy(GROUPS);
    for (int g = 0; g < GROUPS; ++g)
        copy[g] = flags[size_t(g)];
    return copy;
}

// Recomputes the cached "any group" flag from all 32 flags, since clearing one group says nothing
// about the rest: with groups 3 and 7 set, clearing 3 must leave it true. Anything that writes the
// flags has to call this before announcing.
void cAssignsHub::UpdateComboCrosspoints(int input, int zone)
{
    if (!CheckCrosspoint(input, zone, "crosspoint"))
        return;
    size_t const x = size_t(input) * size_t(mMixes) + size_t(zone);
    std::vector<bool> const& flags = mCrosspointGroups[x];
    mCrosspointAnyGroup[x] = std::find(flags.begin(), flags.end(), true) != flags.end();
}

// The signal carries only the crosspoint, not its flags, so listeners read them back through the
// getters. Flags and cached "any" value must both be up to date before this is called.
void cAssignsHub::AnnounceCrosspointGroups(int input, int zone)
{
    emit crosspointToGroupsChanged(input, zone);
    mSystemManager.CrosspointGroupAssignmentsChanged(input, zone);
}

void cAssignsHub::setCrosspointToGroup(int input, int zone, int group, bool on)
{
    if (!CheckCrosspoint(input, zone, "crosspoint"))
        return;
    if (group < 0 || group >= GROUPS) {
        TRACE_ERR("Assigns hub: group %d of crosspoint %d/%d outside the %d groups; ignored", group, input, zone,
                  GROUPS);
        return;
    }
    std::vector<bool>& flags = mCrosspointGroups[size_t(input) * size_t(mMixes) + size_t(zone)];
    // An unchanged flag stops here, so a repeated setting causes neither a message nor a signal.
    if (flags[size_t(group)] == on)
        return;
    flags[size_t(group)] = on;
    UpdateComboCrosspoints(input, zone);
    SendCrosspointGroupMessage(input, zone);
    AnnounceCrosspointGroups(input, zone);
}

void cAssignsHub::setCrosspointToGroups(int input, int zone, QVector<bool> const& flags)
{
    if (!CheckCrosspoint(input, zone, "crosspoint"))
        return;
    // The loop below reads exactly 32 entries, so a list of another size is refused whole rather
    // than applied in part.
    if (flags.size() != GROUPS) {
        TRACE_ERR("Assigns hub: %d group flags for crosspoint %d/%d instead of %d; ignored", int(flags.size()), input,
                  zone, GROUPS);
        return;
    }
    std::vector<bool>& stored = mCrosspointGroups[size_t(input) * size_t(mMixes) + size_t(zone)];
    bool changed = false;
    for (int g = 0; g < GROUPS; ++g)
        if (stored[size_t(g)] != flags[g]) {
            stored[size_t(g)] = flags[g];
            changed = true;
        }
    // However many groups differ, the crosspoint is sent and announced once, after all its flags
    // are stored.
    if (!changed)
        return;
    UpdateComboCrosspoints(input, zone);
    SendCrosspointGroupMessage(input, zone);
    AnnounceCrosspointGroups(input, zone);
}

void cAssignsHub::SendCrosspointGroupMessage(int input, int zone)
{
    if (!CheckCrosspoint(input, zone, "crosspoint"))
        return;
    std::vector<bool> const& flags = mCrosspointGroups[size_t(input) * size_t(mMixes) + size_t(zone)];
    // The lock covers both the registration check and the filling and sending of the one reused
    // message. When the hub is not registered nothing is sent, but the callers have already stored
    // the change and still announce it.
    cSyscallMessagesPollLocker lock;
    if (!IsRegistered())
        return;
    mOutgoingMessage.mConnectionId = INVALID_CONNECTION_ID;
    mOutgoingMessage.mDestination = INVALID_HANDLE;
    mOutgoingMessage.mSource = GetHandle();
    mOutgoingMessage.mMethod = static_cast<UWORD>(PARAMETER_BASE + 64 * input + zone);
    mOutgoingMessage.SetLength(GROUPS);
    // One byte per group with group g at byte g, the layout EntrypointMessage reads back.
    for (int g = 0; g < GROUPS; ++g)
        mOutgoingMessage.SetDataBufferUBYTE(BoolToUBYTE(flags[size_t(g)]), g);
    InformOtherObjects(mOutgoingMessage);
}

// ---- from the unit

void cAssignsHub::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod < PARAMETER_BASE || message.mMethod - PARAMETER_BASE >= NUMBER_OF_PARAMETERS) {
        cNetObject::EntrypointMessage(message);
        return;
    }
    // The inverse of the id formula: offset 197 is input 197 / 64 = 3 and zone 197 % 64 = 5. The
    // unit's real counts are not checked on this thread; the GUI-thread slot does that.
    int const n = message.mMethod - PARAMETER_BASE;
    cRecordReader record(message);
    if (!record.Has(GROUPS)) {
        TRACE_ERR("Assigns hub: group flags of crosspoint %d/%d in %d bytes instead of %d; dropped", n / 64, n % 64,
                  int(message.GetLength()), GROUPS);
        return;
    }
    quint32 flags = 0;
    // The byte is read for each group whether set or not, which keeps the reader in step. Groups 0
    // and 4 set give 1 + 16 = 17.
    for (int g = 0; g < GROUPS; ++g)
        if (UBYTEToBool(record.Byte()))
            flags |= quint32(1) << g;
    bool const handedOver = cGuiHandOver::Instance()->Queue(
        *this, *this, [&] { mFromUnit.push_back(sCrosspointGroups{n / 64, n % 64, flags}); });
    // When the hand-over does not take the entry, the flags go through the queued signal instead,
    // unpacked to the list its slot expects.
    if (!handedOver) {
        QVector<bool> list(GROUPS);
        for (int g = 0; g < GROUPS; ++g)
            list[g] = (flags >> g) & 1u;
        emit InternalCrosspointGroupsChangedSignal(n / 64, n % 64, list);
    }
}

void cAssignsHub::TakeHandOver()
{
    std::vector<sCrosspointGroups> taken;
    // Two swaps rotate the buffers: the spare's empty but already grown storage goes into
    // mFromUnit for the next round, and the filled list comes out.
    taken.swap(mFromUnitSpare);
    {
        // The lock is held for the swap alone, so the message-poll thread can go on adding entries
        // while the slot and its listeners run.
        QMutexLocker lock(&cGuiHandOver::Instance()->Lock());
        taken.swap(mFromUnit);
    }
    QVector<bool> list(GROUPS);
    // Entries are applied in order of arrival, so if a crosspoint occurs twice its later flags
    // win.
    for (sCrosspointGroups const& groups : taken) {
        for (int g = 0; g < GROUPS; ++g)
            list[g] = (groups.flags >> g) & 1u;
        InternalCrosspointGroupsChangedSlot(groups.input, groups.zone, list);
    }
    // clear() keeps the capacity. The spare gave up its storage in the first swap, so the emptied
    // list normally becomes the new spare; the comparison keeps whichever buffer is larger.
    taken.clear();
    if (mFromUnitSpare.capacity() < taken.capacity())
        mFromUnitSpare.swap(taken);
}

// Stores what the unit reported without sending it, so a received change is not echoed back.
// Unlike the setters it announces even when no flag differs.
void cAssignsHub::InternalCrosspointGroupsChangedSlot(int Input, int Zone, QVector<bool> Flags)
{
    // The message-poll thread passes on every crosspoint id; those beyond the tables stop here.
    if (Input < 0 || Zone < 0 || Input >= mInputs || Zone >= mMixes || Flags.size() != GROUPS)
        return;
    std::vector<bool>& stored = mCrosspointGroups[size_t(Input) * size_t(mMixes) + size_t(Zone)];
    for (int g = 0; g < GROUPS; ++g)
        stored[size_t(g)] = Flags[g];
    UpdateComboCrosspoints(Input, Zone);
    AnnounceCrosspointGroups(Input, Zone);
}
