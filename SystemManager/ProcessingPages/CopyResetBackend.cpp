/*
 * Builds pickers for choosing channels and turns a choice or a reset request into queued actions,
 * each dealing with one kind of object. A picker's grid type carries the location and mode it was
 * opened for, so a choice can be decoded without any record of the picker. The mode yields up to
 * two object kinds, stereo partners are added, and each action looks its object up by path in the
 * registry. BeginAction sends the first lookup; the answers then move mState on through
 * EntrypointMessage and FoundObject until NextAction takes the following action.
 */
#include "SystemManager/ProcessingPages/CopyResetBackend.h"

#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/MixerPages/GridSelectionPicker.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QMetaObject>
#include <QQmlEngine>
#include <cstring>

namespace
{
// Stands for a missing connection id as well as a missing handle; FoundObject accepts only values
// below it.
constexpr UWORD NOT_FOUND = 0xFFFF;
constexpr UWORD LOCAL_CONNECTION = 0;
constexpr UWORD REGISTRY = 0;
constexpr int WAYS_PER_ZONE = 4;
// The mode occupies the lowest factor of a grid type, so modes must stay below this value or they
// would spill into the way.
constexpr int MODE_SPAN = 32;
// The way is stored as way + 1, with 0 for no way, so four ways need the values 0 to 4 and fit.
constexpr int WAY_SPAN = 8;

// The second object differs between copy and reset: a GEQ copy handles both the GEQ and the
// GEQ-PEQ object, while a GEQ reset handles one, chosen beforehand by the reset methods. The rows
// must keep the order of eChannelCopyResetMode because the mode is used directly as the index.
struct sModeRow {
    int primary;
    int secondCopy;
    int secondReset;
    char const* title;
};
// Indexed by mode.
sModeRow const MODES[cCopyResetBackend::NUMBER_OF_CHANNEL_COPY_MODES] = {
    {cCopyResetBackend::OBJECT_PEQ, cCopyResetBackend::OBJECT_NONE, cCopyResetBackend::OBJECT_NONE, "PEQ Settings: "},
    {cCopyResetBackend::OBJECT_SOURCE_SELECTOR, cCopyResetBackend::OBJECT_NONE, cCopyResetBackend::OBJECT_NONE,
     "Selector Settings: "},
    {cCopyResetBackend::OBJECT_DELAY, cCopyResetBackend::OBJECT_NONE, cCopyResetBackend::OBJECT_NONE,
     "Delay Settings: "},
    {cCopyResetBackend::OBJECT_LIMITER, cCopyResetBackend::OBJECT_NONE, cCopyResetBackend::OBJECT_NONE,
     "Limiter Settings: "},
    {cCopyResetBackend::OBJECT_GEQ, cCopyResetBackend::OBJECT_GEQ_PEQ, cCopyResetBackend::OBJECT_NONE,
     "GEQ Settings: "},
    {cCopyResetBackend::OBJECT_GEQ_PEQ, cCopyResetBackend::OBJECT_NONE, cCopyResetBackend::OBJECT_NONE, ""},
    {cCopyResetBackend::OBJECT_COMPRESSOR, cCopyResetBackend::OBJECT_NONE, cCopyResetBackend::OBJECT_NONE,
     "Compressor Settings: "},
    {cCopyResetBackend::OBJECT_GATE, cCopyResetBackend::OBJECT_GATE_SIDE_CHAIN_FILTER,
     cCopyResetBackend::OBJECT_GATE_SIDE_CHAIN_FILTER, "Gate Settings: "},
    {cCopyResetBackend::OBJECT_NOISE_COMPENSATOR, cCopyResetBackend::OBJECT_NONE, cCopyResetBackend::OBJECT_NONE,
     "ANC Settings: "},
};

bool ValidMode(int mode) { return mode >= 0 && mode < cCopyResetBackend::NUMBER_OF_CHANNEL_COPY_MODES; }
} // namespace

// The system manager is held by reference and used by nearly every method, so it must outlive this
// object.
cCopyResetBackend::cCopyResetBackend(char const* name, cSystemManager& systemManager)
    : cQObjectCppOwned(nullptr), cNetObject(name, 0), mSystemManager(systemManager)
{
    setObjectName(QString::fromLatin1(name));
}

cCopyResetBackend::~cCopyResetBackend() { Unregister(); }

// Unregistering, emptying the queue and going idle happen under one lock, so no answer can be
// handled halfway through. The lock is released before deletion is scheduled; the destructor,
// which runs later from the event loop, calls Unregister once more.
void cCopyResetBackend::UnregisterAndDeleteLater()
{
    {
        cSyscallMessagesPollLocker lock;
        Unregister();
        mActions.clear();
        mState = STATE_IDLE;
    }
    deleteLater();
}

// ---- locations

cCopyResetBackend::sCopyResetLocation cCopyResetBackend::InputLocation(int input) const
{
    sCopyResetLocation l;
    l.input = input;
    return l;
}

cCopyResetBackend::sCopyResetLocation cCopyResetBackend::ZoneLocation(int zone) const
{
    sCopyResetLocation l;
    l.zone = zone;
    return l;
}

// The way count is read from the zone at the time of the call because it is part of the object
// name. A zone without a backend gets 0 ways, which makes ValidLocation refuse any way of it.
cCopyResetBackend::sCopyResetLocation cCopyResetBackend::WayLocation(int zone, int way) const
{
    sCopyResetLocation l;
    l.zone = zone;
    l.way = way;
    cZoneChannelBackend const* z = mSystemManager.zoneChannelBackend(zone);
    l.ways = z ? z->numberOfXOvers() : 0;
    return l;
}

// An input must have neither zone nor way. A negative way means the zone itself, so a caller that
// insists on a way has to test for that separately, as resetWayElement does.
bool cCopyResetBackend::ValidLocation(sCopyResetLocation const& l) const
{
    if (l.input >= 0)
        return l.input < mSystemManager.unitNumberOfInputs() && l.zone < 0 && l.way < 0;
    if (l.zone < 0 || l.zone >= mSystemManager.unitNumberOfMixes())
        return false;
    if (l.way < 0)
        return true;
    // Ways count from 0, so with 3 ways the values 0 to 2 pass. The count itself may not exceed 4
    // either.
    return l.way < WAYS_PER_ZONE && l.way < l.ways && l.ways <= WAYS_PER_ZONE;
}

bool cCopyResetBackend::IsStereoLHS(sCopyResetLocation const& l) const
{
    if (l.input >= 0) {
        cInputChannelBackend const* input = mSystemManager.inputChannelBackend(l.input);
        return input && input->isStereoLHS();
    }
    cZoneChannelBackend const* zone = mSystemManager.zoneChannelBackend(l.zone);
    return zone && zone->isStereoLHS();
}

// The right half of a pair is taken to be the next channel: left input 4 gives input 5. For a way,
// the zone moves on by one while the way and the way count stay those of the left zone. Gives
// false when the location is no left half or the next channel lies outside the unit; partner may
// have been written in the latter case.
bool cCopyResetBackend::GetStereoRHSLocation(sCopyResetLocation const& l, sCopyResetLocation& partner) const
{
    if (!IsStereoLHS(l))
        return false;
    partner = l;
    if (l.input >= 0)
        partner.input = l.input + 1;
    else
        partner.zone = l.zone + 1;
    return ValidLocation(partner);
}

// Reverses the parameters that createCopyGridSelection puts into the cells: 5 with 3 means way
// index 1 of zone index 5. The result is checked against the unit as it is now, not as it was when
// the picker was built.
bool cCopyResetBackend::LocationOfCell(int param1, int param2, sCopyResetLocation& location) const
{
    if (param2 == 0)
        location = InputLocation(param1);
    else if (param2 == 1)
        location = ZoneLocation(param1);
    else if (param2 >= 2)
        location = WayLocation(param1, param2 - 2);
    else
        return false;
    return ValidLocation(location);
}

// Each part is shifted by one so that -1 becomes 0. With 8 mixes, zone 2, way 1 and mode 4 give 32
// * (2 + 8 * 3) + 4 = 836. An input contributes a multiple of 2 * mixes, which keeps it clear of
// the zone values 1 to mixes. The way count is not packed; decoding reads it again.
int cCopyResetBackend::EncodeGridType(sCopyResetLocation const& l, int mode) const
{
    int const mixes = mSystemManager.unitNumberOfMixes();
    return MODE_SPAN * ((l.way + 1) + WAY_SPAN * ((2 * l.input + 2) * mixes + l.zone + 1)) + mode;
}

// Undoes EncodeGridType and needs the same number of mixes as at encoding time. For 836 with 8
// mixes: 836 % 32 is mode 4, 26 % 8 - 1 is way 1, and 836 / 256 = 3 gives zone 2. The mode is not
// range-checked here, so callers also test ValidMode.
bool cCopyResetBackend::DecodeGridType(int gridType, sCopyResetLocation& l, int& mode) const
{
    int const mixes = mSystemManager.unitNumberOfMixes();
    if (gridType < 0 || mixes <= 0)
        return false;
    mode = gridType % MODE_SPAN;
    int const way = (gridType / MODE_SPAN) % WAY_SPAN - 1;
    int const b = gridType / (MODE_SPAN * WAY_SPAN);
    // Zone values reach at most mixes, so a quotient of 1 or more can only come from an input.
    // With 8 mixes, input 2 is stored as 48, and 48 / 16 - 1 gives 2 again.
    if (b / (2 * mixes) >= 1) {
        l = InputLocation(b / (2 * mixes) - 1);
    } else {
        int const zone = b % (2 * mixes) - 1;
        // A stored zone of 0 without an input names nothing, as with any grid type below 256.
        if (zone < 0)
            return false;
        l = way >= 0 ? WayLocation(zone, way) : ZoneLocation(zone);
    }
    return ValidLocation(l);
}

void cCopyResetBackend::GetPrimaryAndSecondaryObjectForMode(int mode, bool reset, int& primary, int& secondary)
{
    primary = OBJECT_NONE;
    secondary = OBJECT_NONE;
    if (!ValidMode(mode))
        return;
    primary = MODES[mode].primary;
    secondary = reset ? MODES[mode].secondReset : MODES[mode].secondCopy;
}

// The names are the lookup keys in the unit, so spacing, punctuation and zero padding must match
// exactly. Numbers are 1-based with two digits: zone 2, way 1 of 4 becomes "XOver Zone 03 Way 02 -
// 04". Selector, compressor and noise compensator use the zone number alone, even for a way
// location.
QByteArray cCopyResetBackend::ObjectName(sCopyResetLocation const& l, int object) const
{
    auto two = [](int n) { return QByteArray::number(n + 1).rightJustified(2, '0'); };
    if (l.input >= 0) {
        QByteArray const ch = two(l.input);
        switch (object) {
        case OBJECT_PEQ: return "Parametric EQ, Input Channel " + ch;
        case OBJECT_DELAY: return "Delay, Input Channel " + ch;
        case OBJECT_COMPRESSOR: return "Compressor Input Channel " + ch;
        case OBJECT_GATE: return "Gate Input Channel " + ch;
        case OBJECT_GATE_SIDE_CHAIN_FILTER: return "SCF Gate, Input Channel " + ch;
        // Inputs have no selector, limiter, graphic EQ or noise compensator; the empty name makes
        // the queue pass over such an action.
        default: return QByteArray();
        }
    }
    if (l.zone < 0)
        return QByteArray();
    QByteArray const zoneName = "Zone " + two(l.zone);
    QByteArray const z = l.way >= 0 ? "XOver Zone " + two(l.zone) + " Way " + two(l.way) + " - " +
                                          QByteArray::number(l.ways).rightJustified(2, '0')
                                    : zoneName;
    switch (object) {
    case OBJECT_PEQ: return "Parametric EQ, " + z;
    case OBJECT_GEQ_PEQ: return "GEQ-PEQ, " + z;
    case OBJECT_SOURCE_SELECTOR: return "Source Select Controller " + two(l.zone);
    case OBJECT_DELAY: return "Mix Delay, " + z;
    case OBJECT_LIMITER: return "Limiter, " + z;
    case OBJECT_GEQ: return "GEQ, " + z;
    case OBJECT_COMPRESSOR: return "Compressor, " + zoneName;
    case OBJECT_NOISE_COMPENSATOR: return "Ambient Noise Compensator " + two(l.zone);
    default: return QByteArray();
    }
}

// Puts the connected unit's path in front of the object name. On false the path is left untouched.
bool cCopyResetBackend::SetObjectPath(sCopyResetLocation const& l, int object, QByteArray& path) const
{
    QByteArray const name = ObjectName(l, object);
    if (name.isEmpty())
        return false;
    char buffer[cSystemManager::UNIT_PATH_BUFFER_SIZE];
    mSystemManager.SetConnectedUnitPath(buffer, name.constData(), sizeof buffer);
    path = QByteArray(buffer);
    return true;
}

// Asks the form backend in the slot through Qt's property and meta-call system, so the property
// and method names are resolved only at run time. A missing zone, slot or method counts as no
// GEQ-PEQ, and the reset then stays with the GEQ object.
bool cCopyResetBackend::SlotHoldsGEQPEQ(int zone, int way) const
{
    cZoneChannelBackend const* z = mSystemManager.zoneChannelBackend(zone);
    if (!z)
        return false;
    static char const* const SLOTS[] = {"xover0GEQFormBackend", "xover1GEQFormBackend", "xover2GEQFormBackend",
                                        "xover3GEQFormBackend"};
    char const* property = way < 0 ? "geqFormBackend" : way < WAYS_PER_ZONE ? SLOTS[way] : nullptr;
    if (!property)
        return false;
    QObject* slot = z->property(property).value<QObject*>();
    bool isGEQ = true;
    // The call must be direct because Qt cannot deliver a return value through a queued one.
    if (!slot || !QMetaObject::invokeMethod(slot, "unitTypeIsGEQ", Qt::DirectConnection, Q_RETURN_ARG(bool, isGEQ)))
        return false;
    return !isGEQ;
}

// ---- pickers

cGridSelectionTabsBackend* cCopyResetBackend::createInputCopyToGridSelection(int Input, int mode)
{
    return createCopyGridSelection(mode, false, Input, -1, -1);
}
cGridSelectionTabsBackend* cCopyResetBackend::createInputCopyFromGridSelection(int Input, int mode)
{
    return createCopyGridSelection(mode, true, Input, -1, -1);
}
cGridSelectionTabsBackend* cCopyResetBackend::createZoneCopyToGridSelection(int Zone, int mode)
{
    return createCopyGridSelection(mode, false, -1, Zone, -1);
}
cGridSelectionTabsBackend* cCopyResetBackend::createZoneCopyFromGridSelection(int Zone, int mode)
{
    return createCopyGridSelection(mode, true, -1, Zone, -1);
}
cGridSelectionTabsBackend* cCopyResetBackend::createZoneWayCopyToGridSelection(int Zone, int Way, int mode)
{
    return createCopyGridSelection(mode, false, -1, Zone, Way);
}
cGridSelectionTabsBackend* cCopyResetBackend::createZoneWayCopyFromGridSelection(int Zone, int Way, int mode)
{
    return createCopyGridSelection(mode, true, -1, Zone, Way);
}

// Unused coordinates are passed as -1. The tabs offered depend on the mode and on the kind of
// channel asking, and each cell carries the two parameters that LocationOfCell reads back.
cGridSelectionTabsBackend* cCopyResetBackend::createCopyGridSelection(int mode, bool copyFrom, int input, int zone,
                                                                      int way)
{
    sCopyResetLocation own;
    if (input >= 0)
        own = InputLocation(input);
    else if (way >= 0)
        own = WayLocation(zone, way);
    else
        own = ZoneLocation(zone);
    if (!ValidMode(mode) || (input >= 0 && (zone >= 0 || way >= 0)) || !ValidLocation(own)) {
        TRACE_ERR("Copy picker for mode %d, input %d, zone %d, way %d: no such block", mode, input, zone, way);
        return nullptr;
    }
    bool const callerInput = own.input >= 0;
    bool const callerWay = own.way >= 0;
    bool const callerZone = !callerInput && !callerWay;

    // The smaller of the two counts keeps the zone cells within the range ValidLocation accepts.
    int const zones = qMin(mSystemManager.numberOfZones(), mSystemManager.unitNumberOfMixes());
    bool anyWays = false;
    for (int z = 0; z < zones; ++z)
        if (cZoneChannelBackend const* zb = mSystemManager.zoneChannelBackend(z))
            anyWays = anyWays || zb->numberOfXOvers() > 0;

    // PEQ, compressor and delay exist on inputs and zones alike, so those modes can cross between
    // the two. For other modes, the inputs are offered only to an input.
    bool const inputsTab = callerInput || mode == CHANNEL_COPY_PEQ || mode == CHANNEL_COPY_COMP ||
                           mode == CHANNEL_COPY_DELAY;
    bool const zonesTab = callerZone || callerWay || mode == CHANNEL_COPY_PEQ || mode == CHANNEL_COPY_COMP ||
                          mode == CHANNEL_COPY_DELAY;
    // Delay, limiter and GEQ can also go between a zone and a crossover way. The tab is left out
    // when no zone has ways.
    bool const waysTab = anyWays && (callerWay || mode == CHANNEL_COPY_DELAY || mode == CHANNEL_COPY_LIMITER ||
                                     mode == CHANNEL_COPY_GEQ);

    QString const title = QString::fromLatin1(MODES[mode].title) +
                          (copyFrom ? QStringLiteral("Select location to copy from")
                                    : QStringLiteral("Select locations to copy to"));
    cGridSelectionPicker::sOptions options;
    // Tab indexes follow the order of the AddTab calls below, and a missing inputs tab moves the
    // others down by one. A way asking in limiter mode has no inputs tab and starts on tab 1; in
    // delay mode it starts on tab 2. Changing the tab order means changing this line.
    options.initialTab = callerInput ? 0 : callerZone ? (inputsTab ? 1 : 0) : (inputsTab ? 2 : 1);
    cGridSelectionPicker picker(EncodeGridType(own, mode),
                                copyFrom ? cGridSelectionTabsBackend::SINGLE_SELECTION
                                         : cGridSelectionTabsBackend::MULTI_SELECTION,
                                title, this, options);

    if (inputsTab) {
        picker.AddTab(QStringLiteral("Inputs"), 8, 100, 30, QString(), true);
        for (int i = 0; i < mSystemManager.unitNumberOfInputs(); ++i) {
            cInputChannelBackend const* ib = mSystemManager.inputChannelBackend(i);
            cGridSelectionPicker::sChannel c;
            c.index = i;
            c.name = ib ? ib->name() : QString();
            c.stereoLeft = ib && ib->isStereoLHS();
            // A channel that reports both halves is treated as the left one.
            c.stereoRight = ib && ib->isStereoRHS() && !c.stereoLeft;
            // The channel the picker was opened for is shown but cannot be chosen as its own
            // counterpart.
            c.selectable = !(callerInput && i == own.input);
            c.param1 = i;
            c.param2 = 0;
            picker.AddChannelCell(c);
        }
    }
    if (zonesTab) {
        picker.AddTab(QStringLiteral("Zones"), 8, 100, 30, QString(), true);
        for (int z = 0; z < zones; ++z) {
            cZoneChannelBackend const* zb = mSystemManager.zoneChannelBackend(z);
            cGridSelectionPicker::sChannel c;
            c.index = z;
            c.name = zb ? zb->name() : QString();
            c.stereoLeft = zb && zb->isStereoLHS();
            c.stereoRight = zb && zb->isStereoRHS() && !c.stereoLeft;
            c.selectable = !(callerZone && z == own.zone);
            c.param1 = z;
            c.param2 = 1;
            picker.AddChannelCell(c);
        }
    }
    if (waysTab) {
        picker.AddTab(QStringLiteral("XOver Ways"), 8, 110, 30, QString(), true);
        for (int z = 0; z < zones; ++z) {
            cZoneChannelBackend const* zb = mSystemManager.zoneChannelBackend(z);
            // Right halves get no way cells of their own; choosing a left zone's way as a target
            // brings in the partner in ApplyCopyMode.
            if (!zb || zb->numberOfXOvers() <= 0 || (zb->isStereoRHS() && !zb->isStereoLHS()))
                continue;
            QString const label = cGridSelectionPicker::ChannelLabel(z, zb->name(), zb->isStereoLHS());
            for (int w = 0; w < zb->numberOfXOvers() && w < WAYS_PER_ZONE; ++w) {
                bool const self = callerWay && own.zone == z && own.way == w;
                // The second parameter starts at 2 because 0 and 1 mark inputs and zones. Way 0 is
                // labelled X1 and carries 2.
                picker.AddCell(label + QStringLiteral(" X%1").arg(w + 1), false, !self, false, z, w + 2);
            }
        }
    }
    cGridSelectionTabsBackend* dialog = picker.Finish();
    // Leaves the dialog to the QML engine, which may collect it once JavaScript no longer refers
    // to it and it has no parent. C++ code must not hold on to the pointer.
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::JavaScriptOwnership);
    return dialog;
}

// In a copy-from, the grid type names the target and the chosen cell the source, the reverse of
// gridItemsChosen.
void cCopyResetBackend::gridItemChosen(int gridType, int param1, int param2)
{
    sCopyResetLocation target, source;
    int mode = -1;
    if (!DecodeGridType(gridType, target, mode) || !ValidMode(mode)) {
        TRACE_ERR("Copy from: grid type %d names no block; ignored", gridType);
        return;
    }
    if (!LocationOfCell(param1, param2, source)) {
        TRACE_ERR("Copy from: cell %d, %d is no channel of the unit; ignored", param1, param2);
        return;
    }
    ApplyCopyMode(source, {target}, mode);
}

// The grid type names the source here. A pair that names no channel is skipped and the others are
// still copied, whereas an unreadable list stops the whole request.
void cCopyResetBackend::gridItemsChosen(int gridType, QList<int> params)
{
    sCopyResetLocation source;
    int mode = -1;
    if (!DecodeGridType(gridType, source, mode) || !ValidMode(mode)) {
        TRACE_ERR("Copy to: grid type %d names no block; ignored", gridType);
        return;
    }
    QList<cGridSelectionPicker::sChoice> choices;
    if (!cGridSelectionPicker::ReadChosen(params, 2, choices))
        return;
    QList<sCopyResetLocation> targets;
    for (cGridSelectionPicker::sChoice const& c : qAsConst(choices)) {
        sCopyResetLocation t;
        if (LocationOfCell(c.param1, c.param2, t))
            targets.append(t);
        else
            TRACE_ERR("Copy to: cell %d, %d is no channel of the unit; skipped", c.param1, c.param2);
    }
    ApplyCopyMode(source, targets, mode);
}

// ---- copy and reset

void cCopyResetBackend::ApplyCopyMode(sCopyResetLocation const& source, QList<sCopyResetLocation> targets, int mode)
{
    if (!ValidMode(mode) || !ValidLocation(source))
        return;
    QList<sCopyResetLocation> expanded;
    for (sCopyResetLocation const& t : qAsConst(targets)) {
        if (!ValidLocation(t))
            continue;
        expanded.append(t);
        sCopyResetLocation partner;
        if (GetStereoRHSLocation(t, partner))
            expanded.append(partner);
    }
    int primary, secondary;
    GetPrimaryAndSecondaryObjectForMode(mode, false, primary, secondary);
    ApplyCopyObject(source, expanded, primary);
    if (secondary != OBJECT_NONE)
        ApplyCopyObject(source, expanded, secondary);
}

// Resets both halves of a pair when given the left one, as one action per object and half. A
// stereo gate therefore queues four: gate left, gate right, then the side chain filter left and
// right.
void cCopyResetBackend::ApplyResetMode(sCopyResetLocation const& location, int mode)
{
    if (!ValidMode(mode) || !ValidLocation(location))
        return;
    int primary, secondary;
    GetPrimaryAndSecondaryObjectForMode(mode, true, primary, secondary);
    sCopyResetLocation partner;
    bool const hasPartner = GetStereoRHSLocation(location, partner);
    for (int object : {primary, secondary}) {
        if (object == OBJECT_NONE)
            continue;
        ApplyResetObject(location, object);
        if (hasPartner)
            ApplyResetObject(partner, object);
    }
}

void cCopyResetBackend::resetInputElement(int WhichInput, int mode)
{
    if (WhichInput < 0 || WhichInput >= mSystemManager.unitNumberOfInputs() || !ValidMode(mode)) {
        TRACE_ERR("Reset of input %d, mode %d: no such block; ignored", WhichInput, mode);
        return;
    }
    ApplyResetMode(InputLocation(WhichInput), mode);
}

void cCopyResetBackend::resetZoneElement(int WhichZone, int mode)
{
    if (WhichZone < 0 || WhichZone >= mSystemManager.unitNumberOfMixes() || !ValidMode(mode)) {
        TRACE_ERR("Reset of zone %d, mode %d: no such block; ignored", WhichZone, mode);
        return;
    }
    // Mode GEQ resets only the GEQ object, so the mode is switched when the slot holds a GEQ-PEQ.
    // Copying needs no such choice because it queues both objects.
    if (mode == CHANNEL_COPY_GEQ && SlotHoldsGEQPEQ(WhichZone, -1))
        mode = CHANNEL_COPY_PEQ2;
    ApplyResetMode(ZoneLocation(WhichZone), mode);
}

void cCopyResetBackend::resetWayElement(int WhichZone, int WhichWay, int mode)
{
    sCopyResetLocation const location = WayLocation(WhichZone, WhichWay);
    // The extra test for a negative way is needed because ValidLocation would accept the location
    // as a whole zone.
    if (!ValidLocation(location) || WhichWay < 0 || !ValidMode(mode)) {
        TRACE_ERR("Reset of zone %d way %d, mode %d: no such block; ignored", WhichZone, WhichWay, mode);
        return;
    }
    if (mode == CHANNEL_COPY_GEQ && SlotHoldsGEQPEQ(WhichZone, WhichWay))
        mode = CHANNEL_COPY_PEQ2;
    ApplyResetMode(location, mode);
}

void cCopyResetBackend::ApplyCopyObject(sCopyResetLocation const& source, QList<sCopyResetLocation> const& targets,
                                        int object)
{
    // Without a target the status would be fetched for nobody, and an action waiting for a
    // target's lookup would never end.
    if (targets.isEmpty())
        return;
    sAction action;
    action.source = source;
    action.targets = targets;
    action.object = object;
    Queue(action);
}

// A reset keeps its location in the source field and leaves the targets empty, so BeginAction can
// look up either kind of action the same way.
void cCopyResetBackend::ApplyResetObject(sCopyResetLocation const& location, int object)
{
    sAction action;
    action.source = location;
    action.reset = true;
    action.object = object;
    Queue(action);
}

// Entry point from the GUI thread into the state shared with the poll thread, hence the lock.
// Processing starts here only when idle; otherwise the running action reaches the new one through
// NextAction. Object kinds outside the table, including OBJECT_NONE, are dropped.
void cCopyResetBackend::Queue(sAction const& action)
{
    if (action.object < 0 || action.object >= OBJECT_NONE)
        return;
    cSyscallMessagesPollLocker lock;
    mActions.push_back(action);
    if (mState == STATE_IDLE)
        BeginAction();
}

// Asks the registry for the object at a path. The answer comes back to this object's handle and is
// told apart only by mState, so the state must be right before the message goes out.
void cCopyResetBackend::FindObject(QByteArray const& path)
{
    cTWNetMessage find;
    find.mConnectionId = LOCAL_CONNECTION;
    find.mDestination = REGISTRY;
    find.mSource = GetHandle();
    find.mMethod = M_REG_FIND_OBJECT;
    // One byte more than the path, for the terminating zero written below.
    find.SetLength(static_cast<UWORD>(path.size() + 1));
    std::memcpy(find.GetDataBuffer(), path.constData(), size_t(path.size()));
    find.GetDataBuffer()[path.size()] = 0;
    SyscallSendMessage(find);
}

// Expects the lock to be held and no action to be under way. The action stays at the front of the
// queue while it runs, so QueuedActions counts it too.
void cCopyResetBackend::BeginAction()
{
    // An action whose object has no path at its location is dropped and the next one tried.
    while (!mActions.empty()) {
        sAction const& action = mActions.front();
        QByteArray path;
        if (!SetObjectPath(action.source, action.object, path)) {
            // Ends the life of the action reference, which must not be used after this.
            mActions.pop_front();
            continue;
        }
        mState = action.reset ? STATE_RESET_SEEK : STATE_COPY_SEEK_SOURCE;
        FindObject(path);
        return;
    }
    mState = STATE_IDLE;
}

// Drops the action at the front, whether it succeeded or not, and starts the next. References into
// that action are invalid afterwards.
void cCopyResetBackend::NextAction()
{
    mState = STATE_IDLE;
    if (!mActions.empty())
        mActions.pop_front();
    BeginAction();
}

// Runs once the source's status is stored in mStatus. Paths are collected first so that the number
// of expected answers is known: of three targets, one without such an object leaves two.
void cCopyResetBackend::SeekCurrentTargets()
{
    sAction const& action = mActions.front();
    mPendingTargets = 0;
    QList<QByteArray> paths;
    for (sCopyResetLocation const& t : action.targets) {
        QByteArray path;
        if (SetObjectPath(t, action.object, path))
            paths.append(path);
    }
    if (paths.isEmpty()) {
        NextAction();
        return;
    }
    // State and count are set before the first lookup is sent, so an answer always meets the
    // complete count.
    mState = STATE_COPY_SEND;
    mPendingTargets = paths.size();
    for (QByteArray const& path : qAsConst(paths))
        FindObject(path);
}

// While waiting for the status, an OK reply is the source's data; in other states it is read as
// the answer to a lookup. Messages that are neither OK nor failure replies go to the base class.
void cCopyResetBackend::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod == M_REPLY_OK) {
        if (mState == STATE_COPY_WAIT_STATUS) {
            // Keeps the whole reply and turns it into a set message by changing sender and method.
            // The payload is not touched, so no knowledge of the block's parameters is needed.
            mStatus = message;
            mStatus.mSource = GetHandle();
            mStatus.mMethod = M_ALL_SET_CURRENT_STORE;
            SeekCurrentTargets();
            return;
        }
        // The handle takes two bytes of payload. A shorter reply is passed on as not found so that
        // the queue keeps moving.
        if (message.GetLength() < 2) {
            TRACE_ERR("%s: find reply of %d bytes; taken as not found", GetName(), message.GetLength());
            FoundObject(NOT_FOUND, NOT_FOUND);
            return;
        }
        FoundObject(message.mConnectionId, message.GetDataBufferUWORD(0));
        return;
    }
    if (message.mMethod == M_REPLY_FAIL) {
        // Without a status there is nothing to send, so the whole action is given up before any
        // target is looked up.
        if (mState == STATE_COPY_WAIT_STATUS) {
            NextAction();
            return;
        }
        FoundObject(NOT_FOUND, NOT_FOUND);
        return;
    }
    cNetObject::EntrypointMessage(message);
}

// Continues the action according to mState. A failed lookup also has to pass through here, because
// it must still end the action or lower the target count. When idle, the answer is ignored.
void cCopyResetBackend::FoundObject(UWORD connectionId, UWORD handle)
{
    bool const found = connectionId < NOT_FOUND && handle < NOT_FOUND;
    switch (mState) {
    case STATE_RESET_SEEK:
        if (found) {
            cTWNetMessage reset;
            reset.mConnectionId = connectionId;
            reset.mDestination = handle;
            reset.mSource = GetHandle();
            reset.mMethod = M_ALL_COPY_DEFAULT_TO_CURRENT_STORE;
            reset.SetLength(0);
            SyscallSendMessage(reset);
        }
        NextAction();
        break;
    case STATE_COPY_SEEK_SOURCE:
        if (!found) {
            NextAction();
            break;
        }
        // Set before the request is sent, so that the reply is taken as a status and not as a
        // lookup answer.
        mState = STATE_COPY_WAIT_STATUS;
        {
            cTWNetMessage get;
            get.mConnectionId = connectionId;
            get.mDestination = handle;
            get.mSource = GetHandle();
            get.mMethod = M_ALL_GET_CURRENT_STORE;
            get.SetLength(0);
            SyscallSendMessage(get);
        }
        break;
    case STATE_COPY_SEND:
        if (found) {
            // Only the address changes from one target to the next. Since all targets receive the
            // same status, their lookup answers may arrive in any order.
            mStatus.mConnectionId = connectionId;
            mStatus.mDestination = handle;
            SyscallSendMessage(mStatus);
        }
        // Counts targets that were not found as well; otherwise one missing object would keep the
        // queue from advancing.
        if (--mPendingTargets <= 0)
            NextAction();
        break;
    default:
        break;
    }
}
