/*
 * Builds the drivers behind one input channel strip and connects them to the unit in two stages.
 * The constructor makes the drivers and links the trim, polarity, meters and direct out, while
 * CreateIntermediateLinks waits until the strip is first shown or its stereo role changes. A
 * change of source runs through SetSourceShared, which moves the mic-pre hub and the
 * sample-rate-converter bypass to the hardware behind the new source. In a stereo pair the right
 * half leaves the processing links to the left half. Retiring sets mRetired, which stops later
 * linking.
 */
#include "SystemManager/MixerPages/InputChannelBackend.h"

#include "Common/MeteringRepeater.h"
#include "SystemManager/MixerPages/MicPre48VAdaptingDriver.h"
#include "SystemManager/MixerPages/MicPreGainAdaptingDriver.h"
#include "SystemManager/MixerPages/MicPrePadAdaptingDriver.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

#include <cstdio>

namespace
{
constexpr UWORD MIC_PRE_GAIN = 0x1001;
constexpr UWORD MIC_PRE_48V = 0x1003;
constexpr UWORD MIC_PRE_PAD = 0x1004;
// The gain and level limits here put 0 dB at 32768 with 256 steps to a dB: (34048 - 32768) / 256 =
// +5 dB, and (17408 - 32768) / 256 = -60 dB for LEVEL_MIN. The signed meter limits use the same
// step around 0, so -12288 / 256 = -48 dB.
constexpr UWORD MIC_PRE_GAIN_MIN = 34048;   // +5 dB
constexpr UWORD MIC_PRE_GAIN_MAX = 48128;   // +60 dB

constexpr UBYTE POLL_DIVISOR = 50;
// Parameter numbers count within one unit object, so the same number recurs with another meaning:
// 0x1001 is the polarity in the attenuator, the bypass in the delay and the level in the direct
// output.
constexpr UWORD TRIM = 0x1000, POLARITY = 0x1001;
constexpr UWORD TRIM_MIN = 26624, TRIM_MAX = 38912;   // -24 dB .. +24 dB
constexpr UWORD DELAY_VALUE = 0x1000, DELAY_BYPASS = 0x1001;
constexpr UWORD STEREO_IMAGE_WIDTH = 0x1001, STEREO_IMAGE_MODE = 0x1002;
constexpr UWORD STEREO_IMAGE_WIDTH_MAX = 100;
constexpr UWORD DIRECT_OUT_LEVEL = 0x1001;
constexpr UWORD LEVEL_MIN = 17408, LEVEL_MAX = 35328;   // -60 dB .. +10 dB, bottom = off
constexpr UWORD SRC_BYPASS = 0x1000;

constexpr GAIN METER_BOTTOM = -12288;   // -48 dB
constexpr GAIN METER_TOP = 0;
constexpr GAIN METER_ATTACK = 32767;
constexpr GAIN METER_DECAY = -768;
constexpr UWORD METER_POST_DIG_ATT = 0x1008, METER_POST_PEQ = 0x1048, METER_POST_COMP = 0x1088,
                METER_POST_DELAY = 0x10C8, METER_POST_FADER = 0x1248;

constexpr UWORD MIXER_FADER = 0x7000, MIXER_MUTE = 0x7080, MIXER_TOTAL_GAIN = 0x70C0, MIXER_GROUPS = 0x72E0;
constexpr UWORD DUCKER_THRESHOLD = 0x1000, DUCKER_DEPTH = 0x1040, DUCKER_RELEASE = 0x1080;
constexpr UWORD DUCKER_THRESHOLD_MIN = 22016, DUCKER_THRESHOLD_MAX = 37376;   // -42 dB .. +18 dB
constexpr UWORD DUCKER_DEPTH_MIN = 32768, DUCKER_DEPTH_MAX = 58368;           // 0 dB .. +100 dB
constexpr UWORD DUCKER_RELEASE_MIN = 33024, DUCKER_RELEASE_MAX = 58368;
constexpr UWORD NAME_BASE = 0x1000, COLOUR_BASE = 0x1040;

constexpr UWORD INSERT_ASSIGNED = 0x1000, INSERT_BYPASS = 0x1001, INSERT_LEVEL = 0x1002;

constexpr int PORT_INPUTS = 128;   // I/O port and Mirobus inputs
constexpr int NAME_SIZE = 128;

// The format must take exactly one int. A result longer than 127 characters is cut, since snprintf
// keeps the last byte for the terminator.
QByteArray Formatted(char const* format, int number)
{
    char name[NAME_SIZE];
    std::snprintf(name, sizeof name, format, number);
    return QByteArray(name);
}
} // namespace

cInputChannelBackend::cInputChannelBackend(cSystemManager& systemManager, int input, cInputChannelBackend* leftPartner)
    : cChannelStripBackend(systemManager, input)
{
    // Building network objects needs the message-poll lock (held already by the build).
    cSyscallMessagesPollLocker lock;
    // Read before any linking, because mStereoRHS decides further down whether the direct-out
    // level is linked, and mStereoLHS whether that link also reaches the right half. Without a
    // configuration hub both flags keep their initial values.
    if (cSystemManagerMixerConfigurationDiscovery const* configuration = systemManager.MixerConfigurationHub()) {
        mStereoLHS = configuration->IsInputStereoLeft(input);
        mStereoRHS = configuration->IsInputStereoRight(input);
    }
    int const number = input + 1;

    // The hub and its three drivers are made once, and HandleMicPreLinks only moves the hub to
    // another unit object. A change of source therefore leaves the driver pointers as they are.
    mMicPreHub = new cParamHub(Formatted("SM Input MicPreHub %02d", number).constData(), nullptr,
                               MIC_PRE_HUB_PARAMETERS);
    mMicPrePad = mMicPreHub->BoolDriverForParam(MIC_PRE_PAD);
    mMicPre48V = mMicPreHub->BoolDriverForParam(MIC_PRE_48V);
    mMicPreGain = mMicPreHub->CCDriverForParam(MIC_PRE_GAIN, MIC_PRE_GAIN_MIN, MIC_PRE_GAIN_MAX, false, false);
    mMicPrePadAdapting = new cMicPrePadAdaptingDriver(*this);
    mMicPre48VAdapting = new cMicPre48VAdaptingDriver(*this);
    mMicPreGainAdapting = new cMicPreGainAdaptingDriver(*this);

    mSRCBypass = new cQtSignalSlotSwitchDriver(Formatted("SM Input SRCBypass %02d", number).constData(),
                                               POLL_DIVISOR, true);
    mPolarity = new cQtSignalSlotSwitchDriver(Formatted("SM Input Polarity %02d", number).constData(), POLL_DIVISOR,
                                              true);
    mTrim = new cQtSignalSlotContinuousControllerDriver(Formatted("SM Input Trim %02d", number).constData(), TRIM_MIN,
                                                        TRIM_MAX, false, POLL_DIVISOR, nullptr);
    // Trim and polarity are linked at once and for both halves of a stereo pair, unlike the
    // processing links that CreateIntermediateLinks makes for mono channels and left halves.
    QByteArray const attenuator = UnitPathForThisInput("Digital Attenuator Input Channel %02d", input);
    mPolarity->Link(attenuator.constData(), POLARITY, false, true, true);
    mTrim->Link(attenuator.constData(), TRIM, false, true);

    mDelayBypass = new cQtSignalSlotSwitchDriver(Formatted("SM Input Delay Bypass %02d", number).constData(),
                                                 POLL_DIVISOR, true);
    mDelayValue = new cQtSignalSlotContinuousControllerDriver(
        Formatted("SM Input Delay Value %02d", number).constData(), 0, 65535, false, POLL_DIVISOR, nullptr);

    // Each meter point has a block of parameters with one per input, read from the metering
    // repeater rather than from a unit object. Channel index 4 has its post-PEQ meter at 0x1048 +
    // 4 = 0x104C. The first four blocks lie 64 apart, so an index of 64 would run into the next
    // meter point.
    auto meter = [this, number](char const* word, UWORD parameter) {
        char name[NAME_SIZE];
        std::snprintf(name, sizeof name, "SM Input Meter %s %02d", word, number);
        auto* driver = new cQtSignalSlotMeterDriver(this, name, METER_BOTTOM, METER_TOP, METER_ATTACK, METER_DECAY,
                                                    false, cQtSignalSlotMeterDriver::NO_BALLISTICS);
        driver->Link(METERING_REPEATER_APP_NAME, static_cast<UWORD>(parameter + mChannel), false);
        return driver;
    };
    mMeterPostPEQ = meter("PostPEQ", METER_POST_PEQ);
    mMeterPostDigAtt = meter("PostDigAtt", METER_POST_DIG_ATT);
    mMeterPostComp = meter("PostComp", METER_POST_COMP);
    mMeterPostDelay = meter("PostDelay", METER_POST_DELAY);
    mMeterPostFader = meter("PostFader", METER_POST_FADER);

    if (leftPartner)
        PairWith(leftPartner);

    mPEQInterface = new cPEQBandDriverInterface(nullptr, systemManager,
                                                Formatted("SM PEQ INTERFACE Input %02d", number).constData(),
                                                cPEQBandDriverInterface::PEQ_LOCATION_INPUT, input, -1);
    // These drivers come from the mixer hub that the channels share, so the destructor and the
    // retirement leave them alone. Channel index 4 uses 0x7004 for its fader and 0x7084 for its
    // mute.
    if (cParamHub* mixer = systemManager.MixerHub()) {
        mFaderDriver = mixer->GainDriverForParam(static_cast<UWORD>(MIXER_FADER + input), LEVEL_MIN, LEVEL_MAX, true);
        mMuteDriver = mixer->BoolDriverForParam(static_cast<UWORD>(MIXER_MUTE + input));
        mTotalGain = mixer->CCDriverForParam(static_cast<UWORD>(MIXER_TOTAL_GAIN + input), 0, 65535, false, false);
    } else {
        TRACE_ERR("Input %d: no mixer hub for the fader, mute and group drivers", number);
    }

    mStereoImageWidth = new cQtSignalSlotContinuousControllerDriver(
        Formatted("SM Input StereoImage Width %02d", number).constData(), 0, STEREO_IMAGE_WIDTH_MAX, false,
        POLL_DIVISOR, nullptr);
    mStereoImageMode = new cQtIntegerSwitchDriver(Formatted("SM Input StereoImage Mode %02d", number).constData(),
                                                  POLL_DIVISOR, true, nullptr);
    BorrowNameAndColour(systemManager.InputNamesHub(), NAME_BASE, COLOUR_BASE);

    mGateBackend = new cGateBackend(systemManager, this, nullptr);
    mCompressor = new cCompressorBackend(systemManager, this, nullptr);

    // Like the mic-pre hub, the insert hubs are made without a target here;
    // CreateIntermediateLinks points them at the unit later.
    for (int insert = 0; insert < 2; ++insert) {
        char name[NAME_SIZE];
        std::snprintf(name, sizeof name, "SM Insert Intermediate %s %d", insert == 0 ? "Input A" : "Input B", number);
        cParamHub* hub = new cParamHub(name, nullptr, INSERT_HUB_PARAMETERS);
        mInsertHub[insert] = hub;
        mInsertLevel[insert] = hub->UBYTEDriverForParam(INSERT_LEVEL);
        mInsertBypass[insert] = hub->BoolDriverForParam(INSERT_BYPASS);
        mInsertAssigned[insert] = hub->BoolDriverForParam(INSERT_ASSIGNED);
    }

    mDirectOutLevel = new cQtSignalSlotContinuousControllerDriver(
        this, Formatted("SM Input %02d Direct Out Level", number).constData(), LEVEL_MIN, LEVEL_MAX, true,
        POLL_DIVISOR);
    // A right half stays unlinked here because the left half's driver also takes in the right
    // half's direct output, as CreateDirectOutLink shows.
    if (!mStereoRHS)
        CreateDirectOutLink(0);

    if (cParamHub* ducker = systemManager.PriorityDuckerHub()) {
        mPriorityDepth = ducker->CCDriverForParam(static_cast<UWORD>(DUCKER_DEPTH + input), DUCKER_DEPTH_MIN,
                                                  DUCKER_DEPTH_MAX, false, false);
        mPriorityRelease = ducker->CCDriverForParam(static_cast<UWORD>(DUCKER_RELEASE + input), DUCKER_RELEASE_MIN,
                                                    DUCKER_RELEASE_MAX, false, false);
        mPriorityThreshold = ducker->CCDriverForParam(static_cast<UWORD>(DUCKER_THRESHOLD + input),
                                                      DUCKER_THRESHOLD_MIN, DUCKER_THRESHOLD_MAX, false, false);
    } else {
        TRACE_ERR("Input %d: no priority ducker hub for the ducker drivers", number);
    }

    if (cChannelStatusBackend* status = systemManager.ChannelStatusBackend())
        connect(status, &cChannelStatusBackend::audioSourceInputTypesChanged, this,
                &cInputChannelBackend::audioSourceInputTypesChangedSlot);
    // CreateIntermediateLinks links the compressor last, so its completion signal is taken as the
    // completion of the whole channel.
    connect(mCompressor, &cCompressorBackend::initialLinksCompleted, this,
            &cInputChannelBackend::initialLinksCompletedSlot);

    if (cParamHub* mixer = systemManager.MixerHub())
        for (int g = 0; g < NUMBER_OF_GROUPS; ++g) {
            // The group switches lie in one run, channel after channel: group index 2 of channel
            // index 3 is at MIXER_GROUPS + 3 x NUMBER_OF_GROUPS + 2.
            cParamHubBoolDriver* group =
                mixer->BoolDriverForParam(static_cast<UWORD>(MIXER_GROUPS + NUMBER_OF_GROUPS * input + g));
            // Appended even when null, so that the position in the list stays equal to the group
            // number that GroupAssignmentDriver looks up.
            mGroupAssignments.append(group);
            if (group)
                connect(group, &cParamHubBoolDriver::valueChanged, this,
                        &cInputChannelBackend::groupGainSummaryChanged);
        }
}

cInputChannelBackend::~cInputChannelBackend()
{
    delete mMicPrePadAdapting;
    delete mMicPre48VAdapting;
    delete mMicPreGainAdapting;
    delete mSRCBypass;
    delete mPolarity;
    delete mTrim;
    delete mPEQInterface;
    delete mDelayBypass;
    delete mDelayValue;
    delete mStereoImageMode;
    delete mStereoImageWidth;
    delete mMeterPostPEQ;
    delete mMeterPostDigAtt;
    delete mMeterPostComp;
    delete mMeterPostDelay;
    delete mMeterPostFader;
    delete mGateBackend;
    delete mCompressor;
    // When UnregisterAndDeleteLater came first, the hubs have already been unregistered and must
    // not be handed over a second time.
    if (!mRetired) {
        mMicPreHub->UnregisterAndDeleteLater();
        for (cParamHub* hub : mInsertHub)
            hub->UnregisterAndDeleteLater();
    }
}

// Takes the channel off the network at once but leaves the object alive until the event loop runs
// its destructor. A second call skips the teardown and merely repeats deleteLater, which Qt
// allows.
void cInputChannelBackend::UnregisterAndDeleteLater()
{
    if (!mRetired) {
        // Set before the teardown, so that becameVisible, CreateIntermediateLinks and
        // initialLinksCompletedSlot return early instead of linking destroyed drivers or reporting
        // a channel that is going away.
        mRetired = true;
        cSyscallMessagesPollLocker lock;
        for (cQtSignalSlotSwitchDriver* driver : {mSRCBypass, mPolarity, mDelayBypass})
            driver->DestroyDriver();
        for (cQtSignalSlotContinuousControllerDriver* driver : {mTrim, mDelayValue, mStereoImageWidth, mDirectOutLevel})
            driver->DestroyDriver();
        mStereoImageMode->DestroyDriver();
        for (cQtSignalSlotMeterDriver* meter :
             {mMeterPostPEQ, mMeterPostDigAtt, mMeterPostComp, mMeterPostDelay, mMeterPostFader})
            meter->DestroyDriver();
        mGateBackend->Retire();
        mCompressor->Retire();
        mPEQInterface->Retire();
        mMicPreHub->UnregisterAndDeleteLater();
        for (cParamHub* hub : mInsertHub)
            hub->UnregisterAndDeleteLater();
    }
    deleteLater();
}

// ---- paths

QByteArray cInputChannelBackend::UnitPathForThisInput(char const* format, int input) const
{
    // The number is zero-based and the unit's object names start at 01, so 0 gives "Input Channel
    // 01". HandleMicPreLinks passes a source number here instead of a channel.
    QByteArray const object = Formatted(format, input + 1);
    char path[cSystemManager::UNIT_PATH_BUFFER_SIZE];
    mSystemManager.SetConnectedUnitPath(path, object.constData(), sizeof path);
    return QByteArray(path);
}

QByteArray cInputChannelBackend::DirectOutputPath(int input) const
{
    return UnitPathForThisInput("Direct Output, Input Channel %02d", input);
}

// One digital input object serves two neighbouring sources: numbers 6 and 7 both give 6 / 2 + 1 =
// 7 / 2 + 1 = 4, hence "Number 04", and two channels fed from that pair share one converter
// bypass. The result is empty for other source families and for numbers from 128 up, which callers
// take as nothing to link.
QByteArray cInputChannelBackend::DigitalInputObject(sAudioSource source)
{
    if (source.mSourceNumber >= PORT_INPUTS)
        return QByteArray();
    int const number = source.mSourceNumber / 2 + 1;
    if (source.mSourceType == AUDIO_SOURCE_IO_PORT_INPUT)
        return Formatted("Port B Digital Input, Number %02d", number);
    if (source.mSourceType == AUDIO_SOURCE_MIROBUS_INPUT)
        return Formatted("Unit Mirobus Digital Input, Number %02d", number);
    return QByteArray();
}

// ---- source

QString cInputChannelBackend::SourceString(sAudioSource source, bool pair)
{
    int const n = source.mSourceNumber + 1;
    auto label = [&](char const* single, char const* paired) {
        return pair ? QString::fromLatin1(paired).arg(n).arg(n + 1) : QString::fromLatin1(single).arg(n);
    };
    switch (source.mSourceType) {
    case AUDIO_SOURCE_LOCAL_INPUT: return label("Local Input %1", "Local Input %1/%2");
    case AUDIO_SOURCE_NONE: return QStringLiteral("Unassigned");
    case AUDIO_SOURCE_PLAYBACK: return label("Playback %1", "Playback %1/%2");
    case AUDIO_SOURCE_SIGNAL_GENERATOR: return QStringLiteral("Sig Gen %1").arg(n);
    case AUDIO_SOURCE_AEC_OUTPUT: return label("AEC %1", "AEC %1/%2");
    case AUDIO_SOURCE_IO_PORT_INPUT: return label("I/O Port Input %1", "I/O Port Input %1/%2");
    case AUDIO_SOURCE_MIROBUS_INPUT: return label("Mirobus Input %1", "Mirobus Input %1/%2");
    default: return QString();
    }
}

// The code drives the source links: 1 is treated as AES, 2 and 3 as having a mic pre. Without a
// status backend the 0 returned counts as neither, so no source-dependent link is made.
int cInputChannelBackend::SourceInputType(sAudioSource source) const
{
    cChannelStatusBackend const* status = mSystemManager.ChannelStatusBackend();
    return status ? status->AudioSourceInputType(source) : 0;
}

bool cInputChannelBackend::micPreActive() const
{
    int const type = SourceInputType(mSource);
    return type == 2 || type == 3;
}

bool cInputChannelBackend::isAES() const { return SourceInputType(mSource) == 1; }

// Fetches the source from the mapper; the constructor leaves this to a separate call. Without a
// mapper the channel takes a default-constructed source.
void cInputChannelBackend::InitialiseSource()
{
    sAudioSource source;
    if (cChannelMapperManager* mapper = mSystemManager.ChannelMapperManager())
        source = mapper->GetSourceForPatch(cChannelMapperBase::INPUT_CHANNEL_PATCH, static_cast<UWORD>(mChannel));
    SetSourceShared(source);
}

void cInputChannelBackend::SetSourceFromNW(int type, int number)
{
    // The check comes before the narrowing casts, since a number of 65536 would otherwise wrap to
    // 0 and show the first source of the family.
    if (type < 0 || type > AUDIO_SOURCE_ZONE_INSERT_SEND || number < 0 || number > 0xFFFF) {
        TRACE_ERR("Input %d: source type %d, number %d from the unit ignored", mChannel + 1, type, number);
        return;
    }
    SetSourceShared(sAudioSource(static_cast<eAudioSourceType>(type), static_cast<UWORD>(number)));
}

bool cInputChannelBackend::SetSource(sAudioSource source)
{
    cChannelMapperManager* mapper = mSystemManager.ChannelMapperManager();
    auto const patch = cChannelMapperBase::INPUT_CHANNEL_PATCH;
    // A source the manager refuses is never shown as this channel's.
    if (!mapper || !mapper->SetSourceForPatch(patch, static_cast<UWORD>(mChannel), source))
        return false;
    // The source is read back from the mapper instead of taken from the argument, so the channel
    // shows what the mapper now holds.
    SetSourceShared(mapper->GetSourceForPatch(patch, static_cast<UWORD>(mChannel)));
    return true;
}

// The common end of each source change, whether it comes from the user, the unit or a changed
// input type. The old converter link must go first, because its object name is worked out from
// mSource, which is overwritten next.
void cInputChannelBackend::SetSourceShared(sAudioSource source)
{
    // Tests the flag and not the current input type, since that type may already have changed by
    // the time this runs and would no longer tell that a link exists.
    if (mDigitalLinksMade) {
        QByteArray const object = DigitalInputObject(mSource);
        if (!object.isEmpty())
            mSRCBypass->Link(mSystemManager.ConnectedUnitPath(object.constData()), SRC_BYPASS, true, true, true);
        mDigitalLinksMade = false;
    }
    mSource = source;
    // Must follow the assignment, as it reads mSource.
    HandleMicPreLinks();
    // An AES source outside the I/O port and Mirobus families has no object here, so the flag
    // stays false and there is nothing to undo next time.
    if (SourceInputType(source) == 1) {
        QByteArray const object = DigitalInputObject(source);
        if (!object.isEmpty()) {
            mSRCBypass->Link(mSystemManager.ConnectedUnitPath(object.constData()), SRC_BYPASS, false, true, true);
            mDigitalLinksMade = true;
        }
    }
    // Emitted even when the source is the same as before, because its input type may have changed
    // and with it the answers of micPreActive and isAES.
    emit sourceStringChanged();
    emit micPreActiveChanged();
    emit isAESChanged();
}

void cInputChannelBackend::audioSourceInputTypesChangedSlot()
{
    // Setting the same source again rebuilds its links for the new type. If an I/O port input goes
    // from type 1 to 2, the converter bypass is unlinked and the mic-pre hub moves to the port's
    // analogue input. Other families keep their links.
    if (mSource.mSourceType == AUDIO_SOURCE_IO_PORT_INPUT || mSource.mSourceType == AUDIO_SOURCE_MIROBUS_INPUT)
        SetSourceShared(mSource);
}

// Points the mic-pre hub at the analogue input behind the current source, or at nothing when there
// is no mic pre. Analogue inputs have one object each, not one per pair: source number 4 gives
// "Number 05".
void cInputChannelBackend::HandleMicPreLinks()
{
    int const inputType = SourceInputType(mSource);
    if (inputType != 2 && inputType != 3) {
        mMicPreHub->Retarget(nullptr, false);
        return;
    }
    int const n = mSource.mSourceNumber;
    char const* format = nullptr;
    if (mSource.mSourceType == AUDIO_SOURCE_LOCAL_INPUT && n < mSystemManager.unitNumberOfMicPres())
        format = "Unit Analogue Input, Number %02d";
    else if (mSource.mSourceType == AUDIO_SOURCE_MIROBUS_INPUT && n < PORT_INPUTS)
        format = "Unit Mirobus Analogue Input, Number %02d";
    else if (mSource.mSourceType == AUDIO_SOURCE_IO_PORT_INPUT && n < PORT_INPUTS)
        format = "Port B Analogue Input, Number %02d";
    // Reached when the input type reports a mic pre but the family or number has no object, such
    // as a local input beyond the unit's mic pres. The hub is detached so that it does not go on
    // controlling the previous source's preamp.
    if (!format) {
        TRACE_ERR("Invalid channel source requesting mic pre links %d", int(mSource.mSourceType));
        mMicPreHub->Retarget(nullptr, false);
        return;
    }
    QByteArray const path = UnitPathForThisInput(format, n);
    mMicPreHub->Retarget(path.constData(), false);
}

// ---- drivers

cAdaptingBoolDriver* cInputChannelBackend::micPrePadDriver() const { return mMicPrePadAdapting; }
cAdaptingBoolDriver* cInputChannelBackend::micPre48VDriver() const { return mMicPre48VAdapting; }
cAdaptingCCDriver* cInputChannelBackend::micPreGainDriver() const { return mMicPreGainAdapting; }

cInputChannelBackend* cInputChannelBackend::Partner() const { return static_cast<cInputChannelBackend*>(mPartner); }

cQtSignalSlotMeterDriver* cInputChannelBackend::rhsMeterDriver() const
{
    // Null for mono channels, for right halves and for a left half that has no partner yet, so
    // callers must test it.
    return mStereoLHS && Partner() ? Partner()->meterPostFaderDriver() : nullptr;
}

cInputChannelBackend* cInputChannelBackend::stereoRHSBackend() const { return mStereoLHS ? Partner() : nullptr; }

cParamHubBoolDriver* cInputChannelBackend::GroupAssignmentDriver(int group) const
{
    // Without a mixer hub the list is empty and each group ends here. A group in range can still
    // return null if the hub gave no driver for it.
    if (group < 0 || group >= mGroupAssignments.size()) {
        TRACE_ERR("Input %d: group %d has no assignment driver", mChannel + 1, group);
        return nullptr;
    }
    return mGroupAssignments.at(group);
}

cParamHub* cInputChannelBackend::InsertHub(int insert) const
{
    if (insert < 0 || insert > 1) {
        TRACE_ERR("Input %d: insert %d does not exist", mChannel + 1, insert);
        return nullptr;
    }
    return mInsertHub[insert];
}

void cInputChannelBackend::SetAMMInputBackend(QObject* backend)
{
    mAMMInputBackend = backend;
    emit ammInputBackendChanged();
}

void cInputChannelBackend::NameOrColourChanged() { mSystemManager.InputNameColourChanged(mChannel); }

// ---- stereo pairing and linking

void cInputChannelBackend::CreateDirectOutLink(UBYTE remove)
{
    QByteArray const own = DirectOutputPath(mChannel);
    mDirectOutLevel->Link(own.constData(), DIRECT_OUT_LEVEL, remove, true);
    if (mStereoLHS) {
        QByteArray const right = DirectOutputPath(mChannel + 1);
        mDirectOutLevel->ReverseLink(right.constData(), DIRECT_OUT_LEVEL, false, false);
    }
}

void cInputChannelBackend::SetStereoLHS(bool left)
{
    if (left == mStereoLHS)
        return;
    mStereoLHS = left;
    // A channel whose first linking has not completed is not relinked here. Once it has, relinking
    // adds the stereo image links that a new left half needs.
    if (mChannelConnectionCompleted)
        CreateIntermediateLinks();
    QByteArray const right = DirectOutputPath(mChannel + 1);
    // Just the right half's side changes: the reverse link is added when the channel becomes a
    // left half and removed when it stops being one. The channel's own direct-out link stays as it
    // is.
    mDirectOutLevel->ReverseLink(right.constData(), DIRECT_OUT_LEVEL, !left, false);
    emit isStereoLHSChanged();
    emit sourceStringChanged();
    emit nameChanged();
}

void cInputChannelBackend::SetStereoRHS(bool right)
{
    if (right == mStereoRHS)
        return;
    mStereoRHS = right;
    if (!right && mIntermediateLinksMade) {
        // The left half's values were shown meanwhile: fetch the channel's own again.
        if (cParamHub* mixer = mSystemManager.MixerHub()) {
            mixer->RefreshLink(static_cast<UWORD>(MIXER_FADER + mChannel));
            mixer->RefreshLink(static_cast<UWORD>(MIXER_MUTE + mChannel));
            for (int g = 0; g < NUMBER_OF_GROUPS; ++g)
                mixer->RefreshLink(static_cast<UWORD>(MIXER_GROUPS + NUMBER_OF_GROUPS * mChannel + g));
        }
    }
    // Taken before CreateIntermediateLinks sets the flag, after which the two cases could not be
    // told apart.
    bool const linkedBefore = mIntermediateLinksMade;
    // A new right half gives up its own direct-out link to the left half's driver; a channel that
    // stops being one gets it back.
    CreateDirectOutLink(right ? 1 : 0);
    CreateIntermediateLinks();
    emit isStereoRHSChanged();
    // Became a right half before it was first shown: its later becameVisible links nothing, so
    // the completion the connection waits for is reported here.
    if (!linkedBefore && mChannelConnectionCompleted)
        mSystemManager.NotifyInputChannelLinkCompleted(*this);
}

// Links the processing controls and may run again whenever the stereo role changes. A right half
// links nothing and counts as complete at once, because the compressor signal that reports the
// others will not come for it.
void cInputChannelBackend::CreateIntermediateLinks()
{
    if (mRetired)
        return;
    mIntermediateLinksMade = true;
    if (mStereoRHS) {
        mChannelConnectionCompleted = true;
        return;
    }
    mGateBackend->RecreateLinks();
    mPEQInterface->CreateAssignments();
    QByteArray const delay = UnitPathForThisInput("Delay, Input Channel %02d - Intermediate", mChannel);
    mDelayBypass->Link(delay.constData(), DELAY_BYPASS, false, true, true);
    mDelayValue->Link(delay.constData(), DELAY_VALUE, false, true);
    // The stereo image works on the pair as a whole, so its links exist for left halves and not
    // for mono channels.
    if (mStereoLHS) {
        QByteArray const image = UnitPathForThisInput("Stereo Image Input Channel %02d - Intermediate", mChannel);
        mStereoImageWidth->Link(image.constData(), STEREO_IMAGE_WIDTH, false, true);
        mStereoImageMode->Link(image.constData(), STEREO_IMAGE_MODE, false, true, true);
    }
    QByteArray const insertA = UnitPathForThisInput("Insert 1, Input Channel %02d - Intermediate", mChannel);
    QByteArray const insertB = UnitPathForThisInput("Insert 2, Input Channel %02d - Intermediate", mChannel);
    // Hub index 0 belongs to the unit's Insert 1 and index 1 to Insert 2.
    mInsertHub[0]->Retarget(insertA.constData(), false);
    mInsertHub[1]->Retarget(insertB.constData(), false);
    EnableCrosspointDrivers();
    // Kept last, because the compressor's initialLinksCompleted signal marks the channel as
    // connected and the other links should have been requested by then.
    mCompressor->RecreateLinks();
}

// Puts off the processing links until the strip is first shown; later calls return at once.
void cInputChannelBackend::becameVisible(bool)
{
    if (mIntermediateLinksMade || mRetired)
        return;
    CreateIntermediateLinks();
    // True straight away for a right half. Other channels are normally reported later, from
    // initialLinksCompletedSlot.
    if (mChannelConnectionCompleted)
        mSystemManager.NotifyInputChannelLinkCompleted(*this);
}

void cInputChannelBackend::initialLinksCompletedSlot()
{
    // A completion that arrives after retirement is dropped, so the system manager is not told of
    // a channel about to be deleted.
    if (mRetired)
        return;
    mChannelConnectionCompleted = true;
    emit channelConnectionCompletedChanged();
    mSystemManager.NotifyInputChannelLinkCompleted(*this);
}
