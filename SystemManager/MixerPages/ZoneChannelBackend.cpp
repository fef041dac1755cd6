// The zone strip: construction with its drivers and hubs, the deferred linking, the stereo
// pairing and the configuration changes, names and colours, and the strip's retirement.
#include "SystemManager/MixerPages/ZoneChannelBackend.h"

#include "Common/MeteringRepeater.h"
#include "SystemManager/MixerPages/ZoneInputCrossBackend.h"
#include "SystemManager/ProcessingPages/AmbientCompensatorBackend.h"
#include "SystemManager/ProcessingPages/SourceSelectorBackend.h"
#include "SystemManager/ProcessingPages/GEQFormBackend.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <cstdio>

namespace
{
constexpr UBYTE POLL_DIVISOR = 50;
constexpr UWORD DELAY_VALUE = 0x1000, DELAY_BYPASS = 0x1001;
// The scale has 256 steps per dB with 0 dB at 32768: 32768 - 60 x 256 = 17408 and 32768 + 10 x 256
// = 35328.
constexpr UWORD LEVEL_MIN = 17408, LEVEL_MAX = 35328;   // -60 dB .. +10 dB, bottom = off

// Meter values use the same 256 steps per dB but without the fader's offset, so 0 is 0 dB and -48
// x 256 = -12288.
constexpr GAIN METER_BOTTOM = -12288;   // -48 dB
constexpr GAIN METER_TOP = 0;
constexpr GAIN METER_ATTACK = 32767;
constexpr GAIN METER_DECAY = -768;
// Each base starts a block of 64 ids to which the zero-based zone is added, so zone 5 reads its
// post-fader level at 0x13C8 + 5 = 0x13CD. A zone index of 64 would run into the next meter's
// block. The GEQ block lies between the PEQ and the compressor blocks.
constexpr UWORD METER_POST_EXT_IN = 0x1288, METER_POST_MATRIX = 0x12C8, METER_POST_PEQ = 0x1308,
                METER_POST_COMP = 0x1388, METER_POST_FADER = 0x13C8, METER_POST_LIMITER = 0x1408,
                METER_POST_GEQ = 0x1348;

// The zone is added to these bases, except for the groups, where every zone takes 32 consecutive
// ids: group 5 of zone 2 is 0x7AE0 + 32 x 2 + 5 = 0x7B25.
constexpr UWORD MIXER_FADER = 0x7100, MIXER_MUTE = 0x71C0, MIXER_TOTAL_GAIN = 0x7200, MIXER_BALANCE = 0x7240,
                MIXER_GROUPS = 0x7AE0;
constexpr UWORD NAME_BASE = 0x1000, COLOUR_BASE = 0x1040;
constexpr UWORD PRIORITY_INPUT_1 = 0x10C0, PRIORITY_INPUT_2 = 0x1100, PRIORITY_GR_1 = 0x1140,
                PRIORITY_GR_2 = 0x1180;
constexpr SWORD PRIORITY_GR_MIN = -12800, PRIORITY_GR_MAX = 0;
constexpr UWORD INSERT_ASSIGNED = 0x1000, INSERT_BYPASS = 0x1001, INSERT_LEVEL = 0x1002;

constexpr int NAME_SIZE = 128;
} // namespace

// Creates the strip's own drivers and hubs and borrows the shared ones. Of the drivers made in
// this body only the meters are linked here; the delay, compressor, limiters, EQ and insert wait
// for CreateIntermediateLinks.
cZoneChannelBackend::cZoneChannelBackend(cSystemManager& systemManager, int zone, cZoneChannelBackend* leftPartner)
    : cChannelStripBackend(systemManager, zone)
{
    // Building network objects needs the message-poll lock (held already by the build).
    cSyscallMessagesPollLocker lock;
    // Without a configuration hub the ways stay 0 and the stereo flags keep their initial values
    // until SetActiveStatusAndXOvers delivers a configuration.
    if (cSystemManagerMixerConfigurationDiscovery const* configuration = systemManager.MixerConfigurationHub()) {
        mStereoLHS = configuration->IsZoneStereoLeft(zone);
        mStereoRHS = configuration->IsZoneStereoRight(zone);
        int const ways = configuration->GetZoneXOvers(zone);
        // Any other count, 1 included, is taken as no crossover, so the rest of the class can rely
        // on mWays being 0, 2, 3 or 4.
        mWays = (ways == 2 || ways == 3 || ways == 4) ? ways : 0;
    }
    mActive = zone < systemManager.numberOfZones();
    // Object names count from 1 while parameter ids count from 0: zone 0 owns "SM Zone Delay Value
    // 01" but has its fader at 0x7100 + 0.
    int const number = zone + 1;

    auto meter = [this, number](char const* word) {
        char name[NAME_SIZE];
        std::snprintf(name, sizeof name, "SM Zone Meter %s %02d", word, number);
        return new cQtSignalSlotMeterDriver(this, name, METER_BOTTOM, METER_TOP, METER_ATTACK, METER_DECAY, false,
                                            cQtSignalSlotMeterDriver::NO_BALLISTICS);
    };
    mMeterPostExtIn = meter("PostExtIn");
    mMeterPostMatrix = meter("PostMatrix");
    mMeterPostPEQ = meter("PostPEQ");
    mMeterPostComp = meter("PostComp");
    mMeterPostFader = meter("PostFader");
    mMeterPostLimiter = meter("PostLimiter");
    mMeterPostGEQ = meter("PostGeq");
    std::pair<cQtSignalSlotMeterDriver*, UWORD> const meters[] = {
        {mMeterPostExtIn, METER_POST_EXT_IN}, {mMeterPostMatrix, METER_POST_MATRIX},
        {mMeterPostPEQ, METER_POST_PEQ},      {mMeterPostComp, METER_POST_COMP},
        {mMeterPostFader, METER_POST_FADER},  {mMeterPostLimiter, METER_POST_LIMITER},
        {mMeterPostGEQ, METER_POST_GEQ}};
    // Linked whatever mActive or the stereo flags say, and to the metering repeater instead of a
    // unit path. CreateIntermediateLinks therefore leaves the meters alone when the configuration
    // changes.
    for (auto const& m : meters)
        m.first->Link(METERING_REPEATER_APP_NAME, static_cast<UWORD>(m.second + zone), false);

    if (leftPartner)
        PairWith(leftPartner);

    char peqName[NAME_SIZE];
    std::snprintf(peqName, sizeof peqName, "SM PEQ INTERFACE Zone %02d", number);
    mPEQInterface = new cPEQBandDriverInterface(this, systemManager, peqName, cPEQBandDriverInterface::PEQ_LOCATION_ZONE,
                                                zone, -1);

    cParamHub* mixer = systemManager.MixerHub();
    // Without the mixer hub the fader, mute, total gain and balance drivers stay null and the
    // group list stays empty, so users of those getters must expect null.
    if (mixer) {
        mFaderDriver = mixer->GainDriverForParam(static_cast<UWORD>(MIXER_FADER + zone), LEVEL_MIN, LEVEL_MAX, true);
        mMuteDriver = mixer->BoolDriverForParam(static_cast<UWORD>(MIXER_MUTE + zone));
        mTotalGain = mixer->CCDriverForParam(static_cast<UWORD>(MIXER_TOTAL_GAIN + zone), 0, 65535, false, false);
    } else {
        TRACE_ERR("Zone %d: no mixer hub for the fader, mute, balance and group drivers", number);
    }

    // Has to leave both mXOverHub and mXOverLevelsHub set: the destructor and
    // UnregisterAndDeleteLater use them without a null check.
    BuildXOverSection();

    BorrowNameAndColour(systemManager.ZoneNamesHub(), NAME_BASE, COLOUR_BASE);
    if (mixer)
        mBalance = mixer->BalanceDriverForParam(static_cast<UWORD>(MIXER_BALANCE + zone));

    char name[NAME_SIZE];
    std::snprintf(name, sizeof name, "SM Zone Delay Bypass %02d", number);
    // Unlike the delay value driver below, this one is not given the strip as its parent, which is
    // why the destructor deletes it explicitly.
    mDelayBypass = new cQtSignalSlotSwitchDriver(name, POLL_DIVISOR, true);
    std::snprintf(name, sizeof name, "SM Zone Delay Value %02d", number);
    mDelayValue = new cQtSignalSlotContinuousControllerDriver(this, name, 0, 65535, false, POLL_DIVISOR);

    std::snprintf(name, sizeof name, "SM Source Select Ctlr %02d", number);
    QByteArray const selector = UnitPathForThisZone("Source Select Controller %02d");
    mSourceSelector = new cSourceSelectorBackend(this, systemManager, zone, name, selector.constData());
    mAmbientCompensator = new cAmbientCompensatorBackend(systemManager, zone);
    mCompressor = new cCompressorBackend(systemManager, nullptr, this);
    // Index 0 is the zone's own limiter, made as way -1; index 1 to 4 are ways 0 to 3.
    // LimiterBackend applies the same shift by one.
    for (int l = 0; l <= MAX_XOVER_WAYS; ++l)
        mLimiters[l] = new cLimiterBackend(systemManager, this, l - 1);
    // The compressor's completion stands for the whole strip: it sets mChannelConnectionCompleted,
    // without which SetActiveStatusAndXOvers does no linking.
    connect(mCompressor, &cCompressorBackend::initialLinksCompleted, this,
            &cZoneChannelBackend::initialLinksCompletedSlot);

    // The zone's own EQ slot now; a crossover way's slot when it is first asked for (most
    // zones never have ways, and each slot is a GEQ and a PEQ with their hubs and links).
    mGEQForms[0] = new cGEQFormBackend(this, zone, -1, systemManager);

    std::snprintf(name, sizeof name, "SM Insert Intermediate %s %d", "Zone", number);
    // The hub gets its unit path later, through Retarget in CreateIntermediateLinks; its three
    // drivers can be handed to QML before that.
    mInsertHub = new cParamHub(name, nullptr, INSERT_HUB_PARAMETERS);
    mInsertLevel = mInsertHub->UBYTEDriverForParam(INSERT_LEVEL);
    mInsertBypass = mInsertHub->BoolDriverForParam(INSERT_BYPASS);
    mInsertAssigned = mInsertHub->BoolDriverForParam(INSERT_ASSIGNED);

    if (mixer)
        for (int g = 0; g < NUMBER_OF_GROUPS; ++g) {
            cParamHubBoolDriver* group =
                mixer->BoolDriverForParam(static_cast<UWORD>(MIXER_GROUPS + NUMBER_OF_GROUPS * zone + g));
            // Appended even when null, so that position g stays group g. Skipping a missing driver
            // would shift every later group in GroupAssignmentDriver.
            mGroupAssignments.append(group);
            if (group)
                connect(group, &cParamHubBoolDriver::valueChanged, this, &cZoneChannelBackend::groupGainSummaryChanged);
        }

    // Without this hub both priority inputs read as none, because PriorityInput treats a null
    // driver like the value for no input.
    if (cParamHub* ducker = systemManager.PriorityDuckerHub()) {
        mPriorityInput[0] = ducker->UBYTEDriverForParam(static_cast<UWORD>(PRIORITY_INPUT_1 + zone));
        mPriorityInput[1] = ducker->UBYTEDriverForParam(static_cast<UWORD>(PRIORITY_INPUT_2 + zone));
        mPriorityGR[0] = ducker->SWORDDriverForParam(static_cast<UWORD>(PRIORITY_GR_1 + zone), PRIORITY_GR_MIN,
                                                     PRIORITY_GR_MAX);
        mPriorityGR[1] = ducker->SWORDDriverForParam(static_cast<UWORD>(PRIORITY_GR_2 + zone), PRIORITY_GR_MIN,
                                                     PRIORITY_GR_MAX);
        if (mPriorityInput[0])
            connect(mPriorityInput[0], &cParamHubUBYTEDriver::valueChanged, this,
                    &cZoneChannelBackend::priorityInput1Changed);
        if (mPriorityInput[1])
            connect(mPriorityInput[1], &cParamHubUBYTEDriver::valueChanged, this,
                    &cZoneChannelBackend::priorityInput2Changed);
    } else {
        TRACE_ERR("Zone %d: no priority ducker hub for the priority inputs", number);
    }
    CreateRoutingMembers();
}

// Serves two paths: a strip retired earlier through UnregisterAndDeleteLater, and one destroyed
// directly. On the first path the limiters are retired a second time below, so their Retire has to
// bear being repeated.
cZoneChannelBackend::~cZoneChannelBackend()
{
    // A retired strip has already handed its hubs over for deletion, so they must not be touched
    // again here.
    if (!mRetired) {
        cSyscallMessagesPollLocker lock;
        mAmbientCompensator->Retire();
        mXOverHub->UnregisterAndDeleteLater();
        mXOverLevelsHub->UnregisterAndDeleteLater();
        mInsertHub->UnregisterAndDeleteLater();
    }
    // Needed on both paths, since retiring only calls DestroyDriver on these drivers and leaves
    // the objects themselves in place.
    DeleteWayDelayDrivers();
    delete mDelayBypass;
    // Its network objects are gone already; it goes now, not later.
    delete mAmbientCompensator;
    delete mCompressor;
    // The meters, the limiters and the delay value driver are children of the strip and go
    // with it, now: a deletion posted for one of them would only be looked for again in the
    // whole event queue, once for each limiter of a unit's strips.
    for (cLimiterBackend* limiter : mLimiters)
        limiter->Retire();
}

// Borrowed drivers are left alone, as they belong to the system manager's hubs. A repeated call
// skips the teardown and merely asks for the deletion again, which Qt accepts.
void cZoneChannelBackend::UnregisterAndDeleteLater()
{
    if (!mRetired) {
        // Set before the teardown starts, so that a call arriving during it, or before the
        // deferred deletion, can neither link again nor make a new EQ slot.
        mRetired = true;
        cSyscallMessagesPollLocker lock;
        mDelayBypass->DestroyDriver();
        mDelayValue->DestroyDriver();
        for (int w = 0; w < MAX_XOVER_WAYS; ++w) {
            // A way's delay drivers exist only once setXOverDrivers has built them, so each
            // pointer may be null.
            if (mWayDelayValue[w])
                mWayDelayValue[w]->DestroyDriver();
            if (mWayDelayBypass[w])
                mWayDelayBypass[w]->DestroyDriver();
        }
        for (cQtSignalSlotMeterDriver* meter : {mMeterPostExtIn, mMeterPostMatrix, mMeterPostPEQ, mMeterPostComp,
                                                mMeterPostFader, mMeterPostLimiter, mMeterPostGEQ})
            meter->DestroyDriver();
        mCompressor->Retire();
        mSourceSelector->Retire();
        mAmbientCompensator->Retire();
        for (cLimiterBackend* limiter : mLimiters)
            limiter->Retire();
        // The ways' slots are made on demand, so those nobody asked for are still null.
        for (cGEQFormBackend* form : mGEQForms)
            if (form)
                form->Retire();
        mPEQInterface->Retire();
        mXOverHub->UnregisterAndDeleteLater();
        mXOverLevelsHub->UnregisterAndDeleteLater();
        mInsertHub->UnregisterAndDeleteLater();
    }
    // The destructor runs from the event loop later, finds mRetired set and skips the hubs.
    deleteLater();
}

// ---- paths and partners

QByteArray cZoneChannelBackend::UnitPathForThisZone(char const* format) const
{
    // The format must hold exactly one integer conversion. For channel 4, "Delay, ZoneChannel %02d
    // - Intermediate" becomes "Delay, ZoneChannel 05 - Intermediate", which is then placed under
    // the connected unit's path. The result owns its bytes, so callers keep it in a local while
    // they use constData().
    char object[NAME_SIZE];
    std::snprintf(object, sizeof object, format, mChannel + 1);
    char path[cSystemManager::UNIT_PATH_BUFFER_SIZE];
    mSystemManager.SetConnectedUnitPath(path, object, sizeof path);
    return QByteArray(path);
}

QObject* cZoneChannelBackend::sourceSelector() const { return mSourceSelector; }
QObject* cZoneChannelBackend::ambientCompensatorBackend() const { return mAmbientCompensator; }

// The downcast holds because the constructor takes nothing but another zone strip as partner.
cZoneChannelBackend* cZoneChannelBackend::Partner() const { return static_cast<cZoneChannelBackend*>(mPartner); }

cQtSignalSlotMeterDriver* cZoneChannelBackend::rhsMeterDriver() const
{
    // The partner stays set when a pair is split, so the stereo flag has to be tested as well.
    return mStereoLHS && Partner() ? Partner()->meterPostFaderDriver() : nullptr;
}

cZoneChannelBackend* cZoneChannelBackend::stereoRHSBackend() const { return mStereoLHS ? Partner() : nullptr; }

cParamHubBoolDriver* cZoneChannelBackend::GroupAssignmentDriver(int group) const
{
    // Checked against the list rather than NUMBER_OF_GROUPS, because the list is empty when there
    // was no mixer hub.
    if (group < 0 || group >= mGroupAssignments.size()) {
        TRACE_ERR("Zone %d: group %d has no assignment driver", mChannel + 1, group);
        return nullptr;
    }
    return mGroupAssignments.at(group);
}

// ---- EQ slots

cGEQFormBackend* cZoneChannelBackend::GEQForm(int way) const
{
    if (way < -1 || way >= MAX_XOVER_WAYS) {
        TRACE_ERR("Zone %d: crossover way %d has no EQ slot", mChannel + 1, way + 1);
        return nullptr;
    }
    // Way -1 maps to slot 0 and way 3 to slot 4. Asking for a way's form creates it if it does not
    // exist yet.
    return Slot(way + 1);
}

// Const for the property getters, yet it fills the mutable slot array on first use. The slot is
// not range-checked, so callers must pass 0 to 4. Once the strip is retired, a slot that was never
// made stays null.
cGEQFormBackend* cZoneChannelBackend::Slot(int slot, bool link) const
{
    if (!mGEQForms[slot] && !mRetired) {
        auto* self = const_cast<cZoneChannelBackend*>(this);
        auto* form = new cGEQFormBackend(self, mChannel, slot - 1, mSystemManager);
        mGEQForms[slot] = form;
        // A slot made after the zone linked links at once, as the others did then.
        if (link && mIntermediateLinksMade && mActive && !mStereoRHS)
            form->RecreateLinks();
    }
    return mGEQForms[slot];
}

QObject* cZoneChannelBackend::geqFormBackend() const { return mGEQForms[0]; }
// Reading one of these way properties is enough to build that way's EQ slot, whereas the zone's
// own slot above exists from construction.
QObject* cZoneChannelBackend::xover0GEQFormBackend() const { return Slot(1); }
QObject* cZoneChannelBackend::xover1GEQFormBackend() const { return Slot(2); }
QObject* cZoneChannelBackend::xover2GEQFormBackend() const { return Slot(3); }
QObject* cZoneChannelBackend::xover3GEQFormBackend() const { return Slot(4); }

// ---- priority inputs

cParamHubUBYTEDriver* cZoneChannelBackend::PriorityInputDriver(int which) const
{
    if (which < 0 || which > 1) {
        TRACE_ERR("Zone %d: priority input %d does not exist", mChannel + 1, which);
        return nullptr;
    }
    return mPriorityInput[which];
}

// The index is not checked here, so callers must pass 0 or 1.
cInputChannelBackend* cZoneChannelBackend::PriorityInput(int which) const
{
    cParamHubUBYTEDriver const* driver = mPriorityInput[which];
    if (!driver || driver->value() == NO_PRIORITY_INPUT)
        return nullptr;
    // An input the unit does not have answers null from the system manager.
    return mSystemManager.inputChannelBackend(driver->value());
}

cInputChannelBackend* cZoneChannelBackend::priorityInput1() const { return PriorityInput(0); }
cInputChannelBackend* cZoneChannelBackend::priorityInput2() const { return PriorityInput(1); }

// ---- outputs

QStringList cZoneChannelBackend::zoneOutputs() const
{
    // The position in the list is the output number, 0 to mWays: with 3 ways, entry 0 is the full
    // range output and entry 3 is "High".
    switch (mWays) {
    case 2: return {QStringLiteral("Full Range"), QStringLiteral("Low"), QStringLiteral("High")};
    case 3: return {QStringLiteral("Full Range"), QStringLiteral("Low"), QStringLiteral("Mid"), QStringLiteral("High")};
    case 4:
        return {QStringLiteral("Full Range"), QStringLiteral("Low"), QStringLiteral("Low Mid"),
                QStringLiteral("High Mid"), QStringLiteral("High")};
    default: return {QStringLiteral("Output")};
    }
}

// ---- linking

cLimiterBackend* cZoneChannelBackend::LimiterBackend(int way) const
{
    if (way < -1 || way >= MAX_XOVER_WAYS) {
        TRACE_ERR("Zone %d: way %d has no limiter", mChannel + 1, way);
        return nullptr;
    }
    return mLimiters[way + 1];
}

// Goes through all five limiters, not just those of the current ways, so that a way which has just
// disappeared is told too.
void cZoneChannelBackend::RecreateLimiterLinks()
{
    for (cLimiterBackend* limiter : mLimiters)
        limiter->RecreateLinks();
}

void cZoneChannelBackend::becameVisible(bool)
{
    if (mRetired)
        return;
    // The ambient compensator makes its hub on the first call for an active zone.
    if (mActive && !mStereoRHS)
        mAmbientCompensator->becameVisible();
    // The ambient compensator above hears of every showing; everything below runs on the first one
    // alone.
    if (mFirstShown)
        return;
    // Recorded for an inactive zone or a right half as well, whose linking then falls to
    // SetActiveStatusAndXOvers.
    mFirstShown = true;
    if (mActive && !mStereoRHS) {
        CreateIntermediateLinks();
        if (mWays > 0)
            setXOverDrivers();
    } else {
        // Linked as soon as a configuration makes it an active zone of its own.
        mChannelConnectionCompleted = true;
    }
}

// May run repeatedly, as a changed configuration calls it to link everything again. The guard
// makes it do nothing for a retired strip, an inactive zone or a right half, so callers need not
// test for these.
void cZoneChannelBackend::CreateIntermediateLinks()
{
    if (mRetired || !mActive || mStereoRHS)
        return;
    // From here on, an EQ slot made later links itself in Slot; the slots that already exist are
    // linked by the loop below.
    mIntermediateLinksMade = true;
    // The EQ forms are linked here once the strip has them.
    mPEQInterface->CreateAssignments();
    QByteArray const delay = UnitPathForThisZone("Delay, ZoneChannel %02d - Intermediate");
    mDelayBypass->Link(delay.constData(), DELAY_BYPASS, false, true, true);
    mDelayValue->Link(delay.constData(), DELAY_VALUE, false, true);
    mCompressor->RecreateLinks();
    for (cGEQFormBackend* form : mGEQForms)
        if (form)
            form->RecreateLinks();
    RecreateLimiterLinks();
    QByteArray const insert = UnitPathForThisZone("Insert, Zone Channel %02d - Intermediate");
    mInsertHub->Retarget(insert.constData(), false);
    // The zone has linked: its routed crosspoints take their gain and mute drivers now, and
    // those routed later at once.
    EnableCrosspointDrivers();
}

// Works in a fixed order: take over the new state and note what changed, relink where needed, then
// signal.
void cZoneChannelBackend::SetActiveStatusAndXOvers(bool active, int ways, bool stereo, bool unitRebuilt)
{
    if (mRetired)
        return;
    bool leftChanged = false;
    bool rightChanged = false;
    // Zero-based channels 0 and 1 form the first pair, so an even channel can only be a left half
    // and an odd one a right half. The same stereo argument therefore sets a different flag in
    // each.
    if (mChannel % 2 == 0) {
        leftChanged = mStereoLHS != stereo;
        mStereoLHS = stereo;
    } else {
        rightChanged = mStereoRHS != stereo;
        mStereoRHS = stereo;
        if (rightChanged && !stereo && mFirstShown) {
            // The left half's values were shown meanwhile: fetch the zone's own again.
            if (cParamHub* mixer = mSystemManager.MixerHub()) {
                mixer->RefreshLink(static_cast<UWORD>(MIXER_FADER + mChannel));
                mixer->RefreshLink(static_cast<UWORD>(MIXER_MUTE + mChannel));
                for (int g = 0; g < NUMBER_OF_GROUPS; ++g)
                    mixer->RefreshLink(static_cast<UWORD>(MIXER_GROUPS + NUMBER_OF_GROUPS * mChannel + g));
            }
        }
    }
    // The trailing underscore keeps this local from hiding the signal activeChanged, which is
    // emitted further down.
    bool const activeChanged_ = mActive != active;
    mActive = active;
    int const oldWays = mWays;
    // Corrected before the comparison with oldWays, so a reported 1 for a zone without ways counts
    // as no change and relinks nothing.
    if (ways != 0 && ways != 2 && ways != 3 && ways != 4) {
        TRACE_ERR("Zone %d: %d crossover ways taken as none", mChannel + 1, ways);
        ways = 0;
    }
    mWays = ways;

    // Every report reaches every zone. A new number of zones or ways makes the unit build every
    // zone's objects again, so every zone links again; otherwise only a zone whose own part
    // changed does, as relinking all of them each time floods the unit with link requests.
    if (mActive && mChannelConnectionCompleted) {
        // The last condition catches a zone first shown while inactive or as a right half: its
        // connection counts as completed although nothing was linked, so it links once it
        // qualifies.
        bool const relink = unitRebuilt || activeChanged_ || leftChanged || rightChanged || !mIntermediateLinksMade;
        if (relink)
            CreateIntermediateLinks();
        if (relink || mWays != oldWays)
            setXOverDrivers();
        // The ways' limiters follow the ways (relinking did so already).
        if (!relink && mWays != oldWays)
            RecreateLimiterLinks();
    }
    // The signals follow the state and link updates, so a handler that reads the properties back
    // sees the new configuration.
    if (mWays != oldWays)
        emit xOversChanged();
    if (activeChanged_)
        emit activeChanged();
    // The strips' socket lists (both halves of the pair position) are rebuilt.
    RoutingConfigurationChanged();
    if (leftChanged)
        emit isStereoLHSChanged();
    if (rightChanged)
        emit isStereoRHSChanged();
    // Sent on every report, without the change test that guards the signals above.
    emit nameChanged();
}

void cZoneChannelBackend::initialLinksCompletedSlot()
{
    if (mRetired)
        return;
    // Relinking the compressor can bring this slot here again; the flag then stays true and the
    // signal is repeated.
    mChannelConnectionCompleted = true;
    emit channelConnectionCompletedChanged();
}

void cZoneChannelBackend::NameOrColourChanged() { mSystemManager.ZoneNameColourChanged(mChannel); }
