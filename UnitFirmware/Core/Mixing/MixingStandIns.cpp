/*
 * Provides mixing, metering and processing objects that hold and pass on parameter values but
 * process no signal; the FPGA processors given to the drivers are not used. Objects with settings
 * tie parameters to cells with BindParameters, reserve the cells with AllocateGroup and, where
 * they have default texts, write these when that returns false. The intermediates reserve no
 * cells: they set the kinds of their parameters and then queue links to other objects by name, so
 * a name format here must match the name the other object was given. Where a binding does not fit,
 * ParameterChanged copies the new value into a cell or member.
 */
#include "UnitFirmware/Core/Routing/ChannelMapper.h"
#include "UnitFirmware/Core/Mixing/MixingStandIns.h"

#include "UnitFirmware/Core/Routing/InputsAndRoutingStandIns.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <cstdio>
#include <cstring>
#include <vector>



namespace {
class cMonitorManagerStandIn : public cStandInNetObject
{
public:
    explicit cMonitorManagerStandIn(cNonVolatileStorageManager& storage) : cStandInNetObject("Monitor Manager", 3, true)
    {
        // Level 0 dB and mute off are the zeroed cells.
        AllocateGroup(storage, 4682, {2, 1}, 10408, "Monitor Manager");
    }
};

class cSignalGeneratorManager : public cStandInNetObject
{
public:
    cSignalGeneratorManager(char const* name, cNonVolatileStorageManager& storage)
        : cStandInNetObject(name, 4, true)
    {
        // An entry gives parameter, cell, offset in the cell, kind and default. Cells count from 0
        // over the sizes passed to AllocateGroup, whereas Cell() counts the same sizes from 1.
        // Cell 2 gets a default but no parameter, so parameter 2 is not tied to storage. Its -7680
        // goes through SWORD to UWORD to keep the 16-bit pattern, 57856.
        BindParameters({{0, 0, 0, STANDIN_LONG, 0},
                        {1, 1, 0, STANDIN_WORD, 31249},
                        {STANDIN_NO_PARAMETER, 2, 0, STANDIN_WORD, UWORD(SWORD(-7680))},
                        {3, 3, 0, STANDIN_BYTE, 0}});
        AllocateGroup(storage, 61423, {4, 2, 2, 1}, 43690, name);
    }
};
} // namespace

cMonitorManagerDriver::cMonitorManagerDriver(cNonVolatileStorageManager& storage, cFPGAInputProc* inputProcessor,
                                             cFPGAMixProcManager* mixProcessors, cFPGADynamicsProc* dynamicsProcessor,
                                             cFPGAMonitorProc* monitorProcessor, cChannelMapper* mapper)
{
    (void)inputProcessor;
    (void)mixProcessors;
    (void)dynamicsProcessor;
    (void)monitorProcessor;
    (void)mapper;
    // Created once per driver and held in mAudioObject; the destructor gives it up through
    // DestroyAudioObject.
    mAudioObject = new cMonitorManagerStandIn(storage);
}

cMonitorManagerDriver::~cMonitorManagerDriver()
{
    DestroyAudioObject();
}

cSignalGeneratorDriver::cSignalGeneratorDriver(cFPGAMonitorProc* monitorProcessor, cNonVolatileStorageManager& storage,
                                               UBYTE generator)
    : mGenerator(generator)
{
    (void)monitorProcessor;
    // Generators count from 0 and names from 1, so generator 0 becomes "Signal Generator 01". The
    // temporary name lives until the end of this statement, which covers the whole constructor
    // call.
    mAudioObject = new cSignalGeneratorManager(StandInName("Signal Generator %02d", generator + 1).constData(), storage);
}

cSignalGeneratorDriver::~cSignalGeneratorDriver()
{
    DestroyAudioObject();
}

void cRTAControl::InitaliseRTA(cFPGAMonitorProc* monitorProcessor)
{
    (void)monitorProcessor;
}

cDelaySettings::cDelaySettings(cNonVolatileStorageManager& storage) : cStandInNetObject("Delay Settings", 4)
{
    // Parameters 0 to 3 map one to one onto the cells below, three longs and a word, so the kinds
    // and the sizes 4, 4, 4, 2 must be changed together.
    BindParameters({{0, 0, 0, STANDIN_LONG, 0},
                    {1, 1, 0, STANDIN_LONG, 0},
                    {2, 2, 0, STANDIN_LONG, 0},
                    {3, 3, 0, STANDIN_WORD, 37888}});
    AllocateGroup(storage, 54890, {4, 4, 4, 2}, 30462, "Delay Settings");
    EnableStatusRecord(1);
}

cDelaySettings::~cDelaySettings() = default;

cUnitMeteringRepeater::cUnitMeteringRepeater(char const* name, char const* unitName, cNonVolatileStorageManager& storage,
                                             UBYTE inputs, UBYTE mixes)
    : cMeteringRepeaterBase(name, false, unitName ? unitName : "", inputs, mixes)
{
    // Five separate two-byte cells, with the three ballistics between a start and an end sentinel.
    // All are requested before the check, and a single null makes the whole set count as not
    // stored.
    UBYTE* start = storage.AllocateBBSRAM(2);
    UBYTE* attack = storage.AllocateBBSRAM(2);
    UBYTE* decay = storage.AllocateBBSRAM(2);
    UBYTE* hold = storage.AllocateBBSRAM(2);
    UBYTE* end = storage.AllocateBBSRAM(2);
    bool const stored = start && attack && decay && hold && end;
    if (!stored) {
        TRACE_ERR("No non-volatile storage for the metering repeater; its ballistics are not kept");
        // Ten bytes replace the five cells in the same order: start at 0, attack at 2, decay at 4,
        // hold at 6, end at 8. The base keeps working through pointers into this buffer, so
        // mFallback must not be resized or reassigned while the object lives.
        mFallback = QByteArray(10, '\0');
        UBYTE* memory = reinterpret_cast<UBYTE*>(mFallback.data());
        start = memory;
        attack = memory + 2;
        decay = memory + 4;
        hold = memory + 6;
        end = memory + 8;
    }
    // Must come before LoadDefaults, which takes no arguments and so can reach the cells only
    // through what is handed over here.
    UseSettingsCells(reinterpret_cast<SWORD*>(attack), reinterpret_cast<SWORD*>(decay),
                     reinterpret_cast<UWORD*>(hold));
    // With the fallback in use, stored is false and the sentinels are not read at all; the
    // defaults are then loaded on every start.
    bool const valid = stored && storage.AreSentinelsCorrect(reinterpret_cast<UWORD*>(start), START_SENTINEL,
                                                             reinterpret_cast<UWORD*>(end), 5825, name);
    if (!valid) {
        LoadDefaults();
        // The sentinels are written after the defaults, so a stop in between leaves the set marked
        // invalid and the defaults are loaded again next time.
        WriteCellWord(start, START_SENTINEL);
        WriteCellWord(end, 5825);
    }
}

cUnitMeteringRepeater::~cUnitMeteringRepeater() = default;

cSourceSelectorController::cSourceSelectorController(char const* name, cNonVolatileStorageManager& storage, UBYTE zone,
                                                     cMixerConfigurationBase& configuration)
    : cStandInNetObject(name, 86), mZone(zone), mConfiguration(configuration)
{
    // Seven fixed cells come first, followed by 20 pairs of a 17-byte name and a single byte, 47
    // cells in all. The name lookup below depends on this order.
    std::vector<size_t> cells = {20, 80, 40, 40, 2, 2, 1};
    for (int j = 0; j < 20; ++j) {
        cells.push_back(17);
        cells.push_back(1);
    }
    if (!AllocateGroup(storage, 49069, cells, 19373, name)) {
        for (int j = 0; j < 20; ++j) {
            // Cell() counts from 1, so the 1 and the 7 step over the fixed cells and the 2 over
            // each pair: source 0 has its name in Cell(8), source 3 in Cell(14). The default names
            // count from 0, "Source0" to "Source19", and 17 bytes leave room for 16 characters and
            // the closing zero.
            UBYTE* cell = Cell(1 + 7 + 2 * size_t(j));
            if (cell)
                std::snprintf(reinterpret_cast<char*>(cell), 17, "Source%d", j);
        }
    }
    SetRecallFilter(true);
}

cSourceSelectorController::~cSourceSelectorController() = default;

void cSourceSelectorController::MIDISetSource(UBYTE source)
{
    (void)source;
}

// ---------------------------------------------------------------------------------------

cParametricEqIntermediate::cParametricEqIntermediate(char const* name, UBYTE bands, char const* channel1,
                                                     char const* channel2, double scale, bool allowFullRange,
                                                     bool bellWidth, double sampleRate, double samplePeriod,
                                                     ULONG coefficientScale)
    : cStandInIntermediate(name, static_cast<UWORD>(7 * bands + 6)), mBands(bands)
{
    (void)scale;
    (void)allowFullRange;
    (void)bellWidth;
    (void)sampleRate;
    (void)samplePeriod;
    (void)coefficientScale;
    // Parameters 0 to 5 are single ones; from 6 on come seven runs of one parameter per band,
    // which gives the 7 * bands + 6 in the constructor. With 8 bands that is 62 parameters, and
    // the all-bands block is 28 * 8 + 1 = 225 bytes against 29 for a single band.
    SetParameterKind(0, STANDIN_BLOCK, 29);
    SetParameterKind(1, STANDIN_BLOCK, static_cast<UWORD>(28 * bands + 1));
    SetParameterKind(2, STANDIN_BYTE);
    SetParameterKind(3, STANDIN_BYTE);
    SetParameterKind(5, STANDIN_BYTE);
    // The fourth and fifth run hold bytes; the other runs keep the default kind. With 8 bands
    // these are parameters 30 to 37 and 38 to 45.
    for (UWORD b = 0; b < bands; ++b) {
        SetParameterKind(static_cast<UWORD>(6 + 3 * bands + b), STANDIN_BYTE);
        SetParameterKind(static_cast<UWORD>(6 + 4 * bands + b), STANDIN_BYTE);
    }
    // Only the band set, all bands and bypass travel to and from the channel PEQ.
    SetRelayedParameters(3);
    CreateAssignments(channel1, channel2);
}

cParametricEqIntermediate::~cParametricEqIntermediate() = default;

// Has two parameters fewer than the parametric EQ with the same number of bands, and all of them
// keep the default kind.
cSideChainPEQIntermediate::cSideChainPEQIntermediate(char const* name, UBYTE bands, char const* channel1,
                                                     char const* channel2)
    : cStandInIntermediate(name, static_cast<UWORD>(7 * bands + 4))
{
    CreateAssignments(channel1, channel2);
}

cSideChainPEQIntermediate::~cSideChainPEQIntermediate() = default;

// Takes no channel names and queues no links in its constructor, unlike the compressor, insert and
// delay below.
cGateIntermediate::cGateIntermediate(char const* name) : cStandInIntermediate(name, NUMBER_OF_PARAMETERS)
{
    SetParameterKind(0, STANDIN_BYTE);
    SetParameterKind(6, STANDIN_BYTE);
}

cGateIntermediate::~cGateIntermediate() = default;

cSideChainSelectIntermediate::cSideChainSelectIntermediate(char const* name)
    : cStandInIntermediate(name, NUMBER_OF_PARAMETERS)
{
    SetParameterKind(0, STANDIN_BLOCK, 5);
}

cSideChainSelectIntermediate::~cSideChainSelectIntermediate() = default;

cCompressorIntermediate::cCompressorIntermediate(char const* name, char const* channel1, char const* channel2)
    : cStandInIntermediate(name, 53)
{
    CreateAssignments(channel1, channel2);
}

cCompressorIntermediate::~cCompressorIntermediate() = default;

// The third base argument sets the kind for all three parameters at once, so no SetParameterKind
// calls are needed.
cInsertIntermediate::cInsertIntermediate(char const* name, char const* channel1, char const* channel2)
    : cStandInIntermediate(name, 3, STANDIN_BYTE)
{
    CreateAssignments(channel1, channel2);
}

cInsertIntermediate::~cInsertIntermediate() = default;

cDelayIntermediate::cDelayIntermediate(char const* name, char const* channel1, char const* channel2)
    : cStandInIntermediate(name, 3)
{
    SetParameterKind(1, STANDIN_BYTE);
    SetParameterKind(2, STANDIN_BYTE);
    // The change-muting parameter is not relayed.
    SetRelayedParameters(2);
    CreateAssignments(channel1, channel2);
}

cDelayIntermediate::~cDelayIntermediate() = default;

namespace {
// The graphic EQ intermediate has a graph-invalidate parameter (4100) that the channel
// object lacks; its later parameters lie one further on.
class cGraphicEqRelay
{
public:
    // Translates an intermediate's parameter index into the channel object's: 0 to 3 stay as they
    // are, 5 becomes 4 and the last one, 60, becomes 59. The result is an int so that -1 can say
    // there is no counterpart.
    static int ChannelParameter(UWORD parameter)
    {
        if (parameter < 4)
            return parameter;
        if (parameter == 4)
            return -1;
        return parameter - 1;
    }
};
} // namespace

cGraphicEqIntermediate::cGraphicEqIntermediate(char const* name, char const* channel1, char const* channel2)
    : cStandInIntermediate(name, 61)
{
    SetParameterKind(0, STANDIN_BYTE);
    SetParameterKind(2, STANDIN_BYTE);
    SetParameterKind(4, STANDIN_BYTE);
    CreateAssignments(channel1, channel2);
}

cGraphicEqIntermediate::~cGraphicEqIntermediate() = default;

// Overrides the index mapping for this class, since its parameters and the channel's do not line
// up one to one.
int cGraphicEqIntermediate::ChannelParameter(UWORD parameter) const
{
    return cGraphicEqRelay::ChannelParameter(parameter);
}

cLimiterIntermediate::cLimiterIntermediate(char const* name, char const* channel1, char const* channel2)
    : cStandInIntermediate(name, 4)
{
    SetParameterKind(3, STANDIN_BYTE);
    CreateAssignments(channel1, channel2);
}

cLimiterIntermediate::~cLimiterIntermediate() = default;

cStereoImageIntermediate::cStereoImageIntermediate(char const* name, UBYTE input) : cStandInIntermediate(name, 7)
{
    SetParameterKind(2, STANDIN_BYTE);
    SetParameterKind(4, STANDIN_BYTE);
    SetParameterKind(6, STANDIN_BYTE);
    SetParameterWord(1, 100, false);
    SetParameterWord(3, 100, false);
    SetParameterWord(5, 100, false);
    // 4099/4100 with the left channel's stereo image, 4101/4102 with the right one's.
    QByteArray const left = StandInName("Stereo Image Input Channel %02d", input + 1);
    // input counts from 0 and is the left channel of the pair, while names count from 1: input 4
    // links to channels 05 and 06.
    QByteArray const right = StandInName("Stereo Image Input Channel %02d", input + 2);
    // The channel's first two parameters land on 3 and 4 for the left and on 5 and 6 for the
    // right. The intermediate's own parameters 0 to 2 get no link here.
    for (UWORD p = 0; p < 2; ++p) {
        cAudioDriver::QueueLink(left.constData(), static_cast<UWORD>(PARAMETER_BASE + p), GetName(),
                                static_cast<UWORD>(PARAMETER_BASE + 3 + p), true, false, true);
        cAudioDriver::QueueLink(right.constData(), static_cast<UWORD>(PARAMETER_BASE + p), GetName(),
                                static_cast<UWORD>(PARAMETER_BASE + 5 + p), true, false, true);
    }
}

cStereoImageIntermediate::~cStereoImageIntermediate() = default;

cXOverIntermediate::cXOverIntermediate(char const* name, UBYTE zone, UBYTE ways, bool stereo)
    : cStandInIntermediate(name, NUMBER_OF_PARAMETERS), mZone(zone), mWays(ways), mStereo(stereo), mBypass(0)
{
    // The members start with the same values as parameters 11 to 19 below, so GetStateBytes gives
    // the right answer before any parameter has changed.
    for (UWORD& frequency : mFrequencies)
        frequency = INITIAL_FREQUENCY;
    for (UBYTE& slope : mSlopes)
        slope = INITIAL_SLOPE;
    SetParameterKind(2, STANDIN_BYTE);
    // Room is always made for four ways, whatever mWays is, so the parameter numbers do not depend
    // on the layout. Way w has its band set at 3 + w and its all-bands block, sized for 8 bands,
    // at 7 + w.
    for (UWORD w = 0; w < 4; ++w) {
        SetParameterKind(static_cast<UWORD>(3 + w), STANDIN_BLOCK, 29);
        SetParameterKind(static_cast<UWORD>(7 + w), STANDIN_BLOCK, 28 * 8 + 1);
    }
    for (UWORD s = 0; s < 6; ++s)
        SetParameterKind(static_cast<UWORD>(11 + s), STANDIN_BYTE);
    for (UWORD s = 0; s < 6; ++s)
        SetParameterWord(static_cast<UWORD>(11 + s), INITIAL_SLOPE, false);
    for (UWORD k = 0; k < 3; ++k)
        SetParameterWord(static_cast<UWORD>(17 + k), INITIAL_FREQUENCY, false);
    SetParameterKind(20, STANDIN_BYTE);
    SetParameterWord(20, 0, false);
    CreateAssignments(stereo);
}

cXOverIntermediate::~cXOverIntermediate() = default;

// Queues or removes the links between this object and the PEQs of its ways. For removal, pass the
// same stereo value as at creation; with false, the links to the right zone's PEQs would be left
// out. Zero ways give no links.
void cXOverIntermediate::CreateAssignments(bool stereo, bool remove)
{
    for (UBYTE w = 0; w < mWays && w < 4; ++w) {
        QByteArray const peq = StandInName("Parametric EQ, XOver Zone %02d Way %02d - %02d", mZone + 1, w + 1, mWays);
        cAudioDriver::QueueLink(peq.constData(), PARAMETER_BASE, GetName(), static_cast<UWORD>(PARAMETER_BASE + 3 + w),
                                false, remove, true);
        cAudioDriver::QueueLink(peq.constData(), PARAMETER_BASE + 1, GetName(),
                                static_cast<UWORD>(PARAMETER_BASE + 7 + w), true, remove, true);
        // There is one bypass parameter for the whole crossover, so it is linked through the first
        // way alone.
        if (w == 0)
            cAudioDriver::QueueLink(peq.constData(), PARAMETER_BASE + 2, GetName(), PARAMETER_BASE + 2, true, remove,
                                    true);
        if (!stereo)
            continue;
        // The right zone is the next one, and names count from 1. For mZone 2 with two ways, way 0
        // pairs "Zone 03 Way 01 - 02" with "Zone 04 Way 01 - 02".
        QByteArray const right =
            StandInName("Parametric EQ, XOver Zone %02d Way %02d - %02d", mZone + 2, w + 1, mWays);
        // For the right zone this object is named first and the PEQ second, the reverse of the
        // left side. The all-bands block is not linked to the right zone.
        cAudioDriver::QueueLink(GetName(), static_cast<UWORD>(PARAMETER_BASE + 3 + w), right.constData(),
                                PARAMETER_BASE, false, remove, false);
        if (w == 0)
            cAudioDriver::QueueLink(GetName(), PARAMETER_BASE + 2, right.constData(), PARAMETER_BASE + 2, false,
                                    remove, false);
    }
}

// Mirrors the parameters into the members that GetStateBytes reads: 11 to 16 go to slopes 0 to 5
// and 17 to 19 to frequencies 0 to 2. Parameters 2 and 20 both set mBypass, so the later change
// wins.
void cXOverIntermediate::ParameterChanged(UWORD parameter)
{
    if (parameter >= 11 && parameter <= 16)
        mSlopes[parameter - 11] = GetParameterByte(parameter);
    else if (parameter >= 17 && parameter <= 19)
        mFrequencies[parameter - 17] = GetParameterWord(parameter);
    else if (parameter == 20 || parameter == 2)
        mBypass = GetParameterByte(parameter) != 0 ? 1 : 0;
}

// Packs the frequencies, then the slopes, then the bypass byte. The frequencies are copied as they
// lie in memory, in the processor's byte order, so the bytes are not a portable format.
QByteArray cXOverIntermediate::GetStateBytes() const
{
    QByteArray bytes;
    for (UWORD frequency : mFrequencies)
        bytes.append(reinterpret_cast<char const*>(&frequency), sizeof(frequency));
    for (UBYTE slope : mSlopes)
        bytes.append(static_cast<char>(slope));
    bytes.append(static_cast<char>(mBypass));
    return bytes;
}

// ---------------------------------------------------------------------------------------

cXOverLevelControl::cXOverLevelControl(char const* name, cNonVolatileStorageManager& storage,
                                       cMixerConfigurationBase& configuration, UBYTE zone)
    : cStandInNetObject(name, 8),
      mConfiguration(configuration.GetMaxInputs(), configuration.GetMaxMixes()),
      mZone(zone)
{
    // mConfiguration is first built with the right maximum sizes and then assigned. It must be
    // filled before CreateAssignments at the end of this constructor, which reads zones, pairs and
    // ways from it.
    mConfiguration = configuration;
    // The last two numbers of an entry are count and stride. Way 2 thus has its level as parameter
    // 2 at byte 4 of the 8-byte cell, and its polarity as parameter 6 at byte 2 of the 4-byte
    // cell.
    BindParameters({{0, 0, 0, STANDIN_WORD, 0x8000, 4, 2}, {4, 1, 0, STANDIN_BYTE, 0, 4, 1}});
    AllocateGroup(storage, 4908, {8, 4}, 49680, name);
    EnableStatusRecord(2);
    SetRecallFilter(true);
    CreateAssignments(false);
}

cXOverLevelControl::~cXOverLevelControl() = default;

// Writes a version byte of 2 and then, for each way, the level word and the polarity byte: 1 + 4 *
// 3 = 13 bytes. TakeStatus reads this same layout, so the two must change together.
void cXOverLevelControl::GetStatus(cTWNetMessage const& request)
{
    QByteArray record(1, char(2));
    for (UWORD w = 0; w < 4; ++w) {
        record.append(GetParameterPayload(w));
        record.append(GetParameterPayload(static_cast<UWORD>(4 + w)));
    }
    SendReply(request, record);
}

void cXOverLevelControl::TakeStatus(cTWNetMessage const& message)
{
    // An empty message gives version 0, which the check below rejects like any other unknown
    // version.
    UBYTE const version = message.HasBytes(0, 1) ? message.GetDataBufferUBYTE(0) : 0;
    // Version 1 carries levels alone, 1 + 4 * 2 = 9 bytes; version 2 adds the polarities and needs
    // 13. The length is checked before any parameter is set, so a short message changes nothing.
    int const length = version == 1 ? 9 : 13;
    if (version != 1 && version != 2) {
        TRACE_ERR("Mismatched version numbers");
        return;
    }
    if (!message.HasBytes(0, length)) {
        TRACE_ERR("%s: status message too short, Length = %d", GetName(), message.GetLength());
        return;
    }
    // Way 2 starts at byte 5 in version 1 and at byte 7 in version 2. A version 1 record sets the
    // polarities to 0 rather than leaving them alone. Values that already match are not set again.
    for (UWORD w = 0; w < 4; ++w) {
        int const at = version == 1 ? 1 + 2 * w : 1 + 3 * w;
        UWORD const level = message.GetDataBufferUWORD(at);
        UBYTE const polarity = version == 1 ? 0 : (message.GetDataBufferUBYTE(at + 2) != 0 ? 1 : 0);
        if (level != GetParameterWord(w))
            SetParameterWord(w, level, true);
        if (polarity != GetParameterByte(static_cast<UWORD>(4 + w)))
            SetParameterWord(static_cast<UWORD>(4 + w), polarity, true);
    }
}

// Links the level and polarity of each way to the mixer's parameters for the matching mix. A zone
// beyond the configured count gets no links, and the odd zone of a stereo pair gets none because
// the even one drives both sides.
void cXOverLevelControl::CreateAssignments(bool remove)
{
    if (mZone >= mConfiguration.GetNumberOfZones())
        return;
    bool const stereo = mConfiguration.IsZoneStereoPair(mZone / 2);
    if (stereo && (mZone % 2) == 1)
        return;
    UBYTE const ways = mConfiguration.GetXOverWays(mZone);
    for (UBYTE w = 0; w < ways && w < 4; ++w) {
        UBYTE const m = mConfiguration.GetMixNumberForXOver(mZone, w);
        if (m >= mConfiguration.GetMaxMixes())
            continue;
        // Levels start at 28928 and polarities 64 higher at 28992, one parameter per mix, so a mix
        // number has to stay below 64 to keep the two ranges apart.
        cAudioDriver::QueueLink(GetName(), static_cast<UWORD>(PARAMETER_BASE + w), "Mixer",
                                static_cast<UWORD>(28928 + m), true, remove, false);
        cAudioDriver::QueueLink(GetName(), static_cast<UWORD>(PARAMETER_BASE + 4 + w), "Mixer",
                                static_cast<UWORD>(28992 + m), true, remove, false);
        if (stereo) {
            // The right side's mixes follow directly after all the ways of the left side. In a
            // two-way pair where way 1 has mix 5, its right side is mix 7, so the level goes to
            // both 28933 and 28935.
            cAudioDriver::QueueLink(GetName(), static_cast<UWORD>(PARAMETER_BASE + w), "Mixer",
                                    static_cast<UWORD>(28928 + m + ways), true, remove, false);
            cAudioDriver::QueueLink(GetName(), static_cast<UWORD>(PARAMETER_BASE + 4 + w), "Mixer",
                                    static_cast<UWORD>(28992 + m + ways), true, remove, false);
        }
    }
}

cAmbientNoiseCompensator::cAmbientNoiseCompensator(char const* name, cNonVolatileStorageManager& storage, UBYTE zone,
                                                   cMixerConfigurationBase& configuration)
    : cStandInNetObject(name, 13), mZone(zone), mConfiguration(configuration)
{
    // None of these entries has a parameter: they give defaults to stored cells, and changing one
    // of the 13 parameters does not reach the cells through them. Cells 1 and 8 of the list below
    // have no entry.
    BindParameters({{STANDIN_NO_PARAMETER, 0, 0, STANDIN_LONG, 1},
                    {STANDIN_NO_PARAMETER, 2, 0, STANDIN_WORD, UWORD(SWORD(-7168))},
                    {STANDIN_NO_PARAMETER, 3, 0, STANDIN_WORD, UWORD(SWORD(-17408))},
                    {STANDIN_NO_PARAMETER, 4, 0, STANDIN_BYTE, 12},
                    {STANDIN_NO_PARAMETER, 5, 0, STANDIN_WORD, 22528},
                    {STANDIN_NO_PARAMETER, 6, 0, STANDIN_WORD, 34048},
                    {STANDIN_NO_PARAMETER, 7, 0, STANDIN_WORD, 51}});
    AllocateGroup(storage, 41411, {4, 1, 2, 2, 1, 2, 2, 2, 1}, 45989, name);
}

cAmbientNoiseCompensator::~cAmbientNoiseCompensator() = default;

// The object has the same parameters (4096-4700) whatever the unit's input count.
static constexpr UWORD NUMBER_OF_AMM_PARAMETERS = 605;

cAutoMicMixer::cAutoMicMixer(cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration,
                             cFPGAInputProc* inputProcessor, UBYTE inputs, cMeteringDriverBase* meteringDriver)
    : cStandInNetObject("Automatic Mic Mixer", NUMBER_OF_AMM_PARAMETERS), mConfiguration(configuration),
      mInputs(inputs)
{
    // Its stored settings are laid out by the full object.
    (void)storage;
    (void)inputProcessor;
    (void)meteringDriver;
}

cAutoMicMixer::~cAutoMicMixer() = default;

// Keeps a name and a colour per channel. Parameters 0 to channels - 1 are the names and the next
// channels parameters the colours; with 32 channels, channel 5 has its name at 5 and its colour at
// 37.
cNameColourManager::cNameColourManager(char const* name, UBYTE channels, UBYTE defaultColour, char const* namePrefix,
                                       cNonVolatileStorageManager& storage, UBYTE firstNumber)
    : cStandInNetObject(name, static_cast<UWORD>(2 * channels), false, STANDIN_BYTE),
      mChannels(channels),
      mDefaultColour(defaultColour),
      mPrefix(namePrefix ? namePrefix : ""),
      mFirstNumber(firstNumber),
      mRecallFlags(channels, '\0')
{
    std::vector<size_t> cells(channels, NAME_BYTES);
    cells.push_back(channels);
    // One colour byte per channel, in the single cell that follows the names. Its cell number
    // equals channels because entries count from 0.
    BindParameters({{channels, static_cast<UWORD>(channels), 0, STANDIN_BYTE, defaultColour, channels, 1}});
    if (!AllocateGroup(storage, 49622, cells, 54209, name)) {
        for (UBYTE c = 0; c < channels; ++c) {
            // The buffer is zeroed and snprintf cuts to its size, so a long prefix loses the end
            // of the number but the text still ends in a zero. Channel 0 is numbered firstNumber.
            char text[NAME_BYTES] = {};
            std::snprintf(text, sizeof(text), "%s%d", mPrefix.constData(), firstNumber + c);
            std::memcpy(Cell(1 + size_t(c)), text, NAME_BYTES);
        }
    }
    for (UBYTE c = 0; c < channels; ++c) {
        // The names are blocks without a binding, so they are loaded by hand from the cells once
        // these hold stored or default names. ParameterChanged does the opposite copy.
        SetParameterKind(c, STANDIN_BLOCK, NAME_BYTES);
        SetParameterPayload(c, QByteArray(reinterpret_cast<char const*>(Cell(1 + size_t(c))), NAME_BYTES), false);
    }
}

cNameColourManager::~cNameColourManager() = default;

// Writes a changed name back to its cell; colours return early because their binding covers them.
// The name is cut at the first zero, and the cell is cleared first so that no tail of a longer old
// name remains.
void cNameColourManager::ParameterChanged(UWORD parameter)
{
    if (parameter >= mChannels)
        return;
    QByteArray name = GetParameterPayload(parameter).left(NAME_BYTES - 1);
    int const end = name.indexOf('\0');
    if (end >= 0)
        name.truncate(end);
    UBYTE* cell = Cell(1 + size_t(parameter));
    std::memset(cell, 0, NAME_BYTES);
    std::memcpy(cell, name.constData(), size_t(name.size()));
}

// Returns a pointer into the stored cell, not a copy: the text changes with the next rename, and
// the caller must not free it. A channel out of range gives null.
char const* cNameColourManager::GetChannelName(UBYTE channel) const
{
    if (channel >= mChannels)
        return nullptr;
    char const* cell = reinterpret_cast<char const*>(Cell(1 + size_t(channel)));
    // The cell always ends in a zero: names are cut to eight characters when stored.
    return cell;
}

UBYTE cNameColourManager::GetChannelColour(UBYTE channel) const
{
    return channel < mChannels ? GetParameterByte(static_cast<UWORD>(mChannels + channel)) : 0;
}

void cNameColourManager::SetChannelRecallFilter(UBYTE channel, bool protect)
{
    if (channel < mChannels)
        mRecallFlags[channel] = protect ? 1 : 0;
}

// Holds constant values under ordinary parameter numbers; EntrypointMessage below never takes over
// a value that is sent to it.
cZerodBInput::cZerodBInput(char const* name) : cStandInNetObject(name, NUMBER_OF_PARAMETERS)
{
    SetParameterKind(1, STANDIN_BYTE);
    SetParameterKind(2, STANDIN_BYTE);
    SetParameterWord(0, 37888, false);
    SetParameterWord(1, 0, false);
    SetParameterWord(2, 1, false);
    SetParameterWord(3, 0x8000, false);
    SetParameterWord(4, 0, false);
}

cZerodBInput::~cZerodBInput() = default;

void cZerodBInput::EntrypointMessage(cTWNetMessage& message)
{
    // Other methods go straight to cNetObject, past the handling in cStandInNetObject. The
    // subtraction below relies on this check for a valid index.
    if (!IsParameterMethod(message.mMethod)) {
        cNetObject::EntrypointMessage(message);
        return;
    }
    UWORD const parameter = static_cast<UWORD>(message.mMethod - PARAMETER_BASE);
    QByteArray const fixed = GetParameterPayload(parameter);
    QByteArray received;
    // Compares no more bytes than the fixed value has: extra bytes at the end are ignored, while a
    // message that is too short or empty counts as different and is answered.
    for (int i = 0; i < message.GetLength() && i < fixed.size(); ++i)
        received.append(static_cast<char>(message.GetDataBufferUBYTE(i)));
    if (received == fixed)
        return;
    // Every subscriber, the sender included, gets the fixed value back.
    InformParameter(parameter);
}

// Owns the ganging object and one object per channel through plain pointers. A channelNameFormat
// must take exactly one int, the channel number from 1; null selects the default format.
cAECController::cAECController(cSPIMasterBase* spi, cNonVolatileStorageManager& storage, char const* channelNameFormat)
    : mSPI(spi)
{
    (void)storage;
    mGanging = new cStandInNetObject("AEC Ganging", 1);
    for (int c = 0; c < CHANNELS; ++c)
        mChannels[c] = new cStandInNetObject(StandInName(channelNameFormat ? channelNameFormat : "AEC Channel %d", c + 1)
                                                 .constData(),
                                             26);
}

cAECController::~cAECController()
{
    for (cStandInNetObject*& channel : mChannels) {
        delete channel;
        channel = nullptr;
    }
    delete mGanging;
    mGanging = nullptr;
}

void cAECController::SetRecallFilter(UBYTE channel, bool protect)
{
    if (channel < CHANNELS && mChannels[channel])
        mChannels[channel]->SetRecallFilter(protect);
}

cTessunModuleDriver::cTessunModuleDriver(cSPIMasterBase* spi) : mSPI(spi) {}

cTessunModuleDriver::~cTessunModuleDriver() = default;

// Parameters come in runs of five, one per step: levels at 0 to 4, colours at 5 to 9 and longs at
// 10 to 14, with 15 on its own. Step 2 is therefore parameters 2, 7 and 12.
cChromaticMeter::cChromaticMeter(char const* name, cNonVolatileStorageManager& storage)
    : cStandInNetObject(name, 16)
{
    struct sStep {
        SWORD level;
        UBYTE red, green, blue;
    };
    static sStep const defaults[STEPS] = {
        {-1536, 255, 102, 0}, {-3840, 210, 159, 0}, {-9728, 0, 210, 0}, {-14848, 0, 153, 99}, {-17408, 0, 153, 99},
    };
    std::vector<sStandInBinding> bindings;
    for (UWORD k = 0; k < STEPS; ++k) {
        // Within a step record the level is at byte 0, red, green and blue at 2 to 4 and the long
        // at 8. The colour bytes are bound without a parameter so that they still get their
        // defaults.
        UWORD const at = static_cast<UWORD>(STEP_BYTES * k);
        bindings.push_back({k, 0, at, STANDIN_GAIN, defaults[k].level});
        bindings.push_back({STANDIN_NO_PARAMETER, 0, UWORD(at + 2), STANDIN_BYTE, defaults[k].red});
        bindings.push_back({STANDIN_NO_PARAMETER, 0, UWORD(at + 3), STANDIN_BYTE, defaults[k].green});
        bindings.push_back({STANDIN_NO_PARAMETER, 0, UWORD(at + 4), STANDIN_BYTE, defaults[k].blue});
        bindings.push_back({UWORD(10 + k), 0, UWORD(at + 8), STANDIN_LONG, 2});
    }
    BindParameters(bindings);
    AllocateGroup(storage, 26293, {STEPS * STEP_BYTES}, 26295, name);
    // The colours travel as three bytes; they are kept in the step records.
    for (UWORD k = 0; k < STEPS; ++k) {
        SetParameterKind(static_cast<UWORD>(5 + k), STANDIN_BLOCK, 3);
        // Has to follow AllocateGroup, since it copies the colour out of the record into the
        // parameter.
        SetParameterPayload(static_cast<UWORD>(5 + k),
                            QByteArray(reinterpret_cast<char const*>(Cell(1) + STEP_BYTES * k + 2), 3), false);
    }
    // ParameterChanged stops at parameter 9, so this block is not written to the step records.
    SetParameterKind(15, STANDIN_BLOCK, 3);
}

void cChromaticMeter::ParameterChanged(UWORD parameter)
{
    if (parameter < 5 || parameter >= 10)
        return;
    QByteArray const colour = GetParameterPayload(parameter);
    // Copies three bytes unconditionally and so depends on the block size of 3 set in the
    // constructor. The offset 2 steps over the level word of the record.
    std::memcpy(Cell(1) + STEP_BYTES * (parameter - 5) + 2, colour.constData(), 3);
}

void cChromaticMeter::OtherMessage(cTWNetMessage& message)
{
    // Meter levels are dropped here so that they do not reach the base class's handling of other
    // messages.
    if (message.mMethod == 256)
        return;   // a meter level
    cStandInNetObject::OtherMessage(message);
}

cChromaticMeter::~cChromaticMeter() = default;

cDirectOutputGlobal::cDirectOutputGlobal(cNonVolatileStorageManager& storage, UBYTE inputs)
    : cStandInNetObject("Global Direct Outputs", 4, false, STANDIN_BYTE)
{
    (void)storage;
    (void)inputs;
}

cDirectOutputGlobal::~cDirectOutputGlobal() = default;
