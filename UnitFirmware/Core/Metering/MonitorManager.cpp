/*
 * Chooses what the monitor output listens to and at what level, changing source behind a short
 * mute. The manager checks a requested source, remembers it and has the driver write a zero level
 * coefficient; action ticks then count the mute down, the driver routes the new listen point, and
 * the stored level returns. The driver turns channel and point into words for the input or mix
 * processors and sets the channel mapper to match. Level and mute live in stored cells, but the
 * source does not, so the manager begins from silence.
 */
#include "UnitFirmware/Core/Metering/MonitorManager.h"

#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

namespace {
constexpr ULONG NO = cMonitorManagerDriver::NOT_ALLOWED;

// Listen-point words by point 0-14: input channel, zone, and the mix processor of the zone.
struct sPointWords {
    ULONG mInput;
    ULONG mZone;
    int mMixProcessor;
};
// The row number is the point number, so rows must not be moved. NO marks a point that the channel
// type lacks; 0 cannot serve for that, because it is the real word of the delay point.
sPointWords const POINT_WORDS[cMonitorManager::LAST_POINT + 1] = {
    {NO, NO, 0},       // off
    {32, NO, 0},       // pre-amp
    {96, NO, 0},       // trim
    {352, NO, 0},      // gate
    {240, NO, 0},      // gate side-chain filter
    {368, 64, 1},      // insert return A
    {912, 608, 1},     // PEQ
    {1376, 2432, 2},   // compressor
    {1056, 2288, 2},   // compressor side-chain filter
    {1392, NO, 0},     // insert return B
    {NO, 2128, 1},     // GEQ and PEQ
    {0, 0, 2},         // delay
    {80, NO, 0},       // mic mixer
    {80, 2464, 2},     // fader
    {NO, 2528, 2},     // limiter
};

constexpr ULONG INPUT_CHANNEL = ULONG(AUDIO_CHANNEL_INPUT);
constexpr ULONG ZONE_CHANNEL = ULONG(AUDIO_CHANNEL_ZONE_MIX);

bool IsTapPoint(ULONG point) { return point >= 1 && point <= cMonitorManager::LAST_POINT; }

// A channel the processors have (the listen unit word of a larger one names no channel).
bool IsChannel(UBYTE channel) { return channel < cFPGAAudioProc::CHANNELS; }
} // namespace

// ---------------------------------------------------------------------------------------------
// Driver

ULONG cMonitorManagerDriver::InputPointWord(ULONG point)
{
    return point <= cMonitorManager::LAST_POINT ? POINT_WORDS[point].mInput : NOT_ALLOWED;
}

// mixProcessor is set on each path: 1 or 2 where the zone has the point, 0 with NOT_ALLOWED. The
// caller needs it because the zone points are split over two processors.
ULONG cMonitorManagerDriver::ZonePointWord(ULONG point, int& mixProcessor)
{
    if (point > cMonitorManager::LAST_POINT) {
        mixProcessor = 0;
        return NOT_ALLOWED;
    }
    mixProcessor = POINT_WORDS[point].mMixProcessor;
    return POINT_WORDS[point].mZone;
}

cMonitorManagerDriver::cMonitorManagerDriver(cNonVolatileStorageManager& storage, cFPGAInputProc* inputProcessor,
                                             cFPGAMixProcManager* mixProcessors, cFPGADynamicsProc* dynamicsProcessor,
                                             cFPGAMonitorProc* monitorProcessor, cChannelMapper* mapper)
    : mInputProcessor(inputProcessor),
      mMixProcessors(mixProcessors),
      mDynamicsProcessor(dynamicsProcessor),
      mMonitorProcessor(monitorProcessor),
      mMapper(mapper)
{
    // A starting coefficient for level 0, written before the manager exists. The manager's
    // constructor calls back into this driver and replaces it with the stored level, so the
    // processor and mapper pointers must already be set here.
    WriteLevelCoefficient(ULONG(COEFF_LOOKUP.GetCoeffS1d23(0)));
    mManager = new cMonitorManager(this, storage);
    mAudioObject = mManager;
}

cMonitorManagerDriver::~cMonitorManagerDriver()
{
    DestroyAudioObject();
    // mManager was a second pointer to the object held as mAudioObject, so it is cleared along
    // with it.
    mManager = nullptr;
}

void cMonitorManagerDriver::WriteLevelCoefficient(ULONG coefficient)
{
    if (mMonitorProcessor)
        mMonitorProcessor->SetMonitorPFLUtilityCoef(LEVEL_UTILITY_CHANNEL, LEVEL_OFFSET, coefficient);
}

void cMonitorManagerDriver::SetMonitorLevel(GAIN level, bool mute)
{
    // A mute or a level at or below GAIN_OFF gives a coefficient of exactly 0 without consulting
    // the table.
    WriteLevelCoefficient(level <= GAIN_OFF || mute ? 0 : ULONG(COEFF_LOOKUP.GetCoeffS1d23(level)));
}

void cMonitorManagerDriver::MonitorFromSilence()
{
    if (mMapper)
        mMapper->MonitorInputsFromSilence();
}

void cMonitorManagerDriver::MonitorInputChannelPoint(UBYTE first, UBYTE second, ULONG point)
{
    // Both channels are checked before anything is routed, so a bad pair leaves the present
    // routing whole.
    if (!IsChannel(first) || !IsChannel(second)) {
        TRACE_ERR("Monitor channels %d and %d, the processors have %d; nothing routed", int(first), int(second),
                  cFPGAAudioProc::CHANNELS);
        return;
    }
    if (mMapper)
        mMapper->MonitorInputsFromInputProcListens();
    ULONG const word = InputPointWord(point);
    if (word == NOT_ALLOWED) {
        TRACE_ERR("Invalid Monitor Select Type");
        return;
    }
    if (!mInputProcessor)
        return;
    // Listen slots 0 and 1 carry the two monitor channels. Each has its own unit word, but both
    // get the same point word, so the pair is heard at the same place in the signal path.
    mInputProcessor->WriteConstantsMemoryAsULONG(mInputProcessor->GetListenUnitPtr(0), UnitWord(first));
    mInputProcessor->WriteConstantsMemoryAsULONG(mInputProcessor->GetListenUnitPtr(1), UnitWord(second));
    mInputProcessor->WriteConstantsMemoryAsULONG(mInputProcessor->GetListenPointPtr(0), word);
    mInputProcessor->WriteConstantsMemoryAsULONG(mInputProcessor->GetListenPointPtr(1), word);
}

void cMonitorManagerDriver::MonitorZoneChannelPoint(UBYTE first, UBYTE second, ULONG point)
{
    if (!IsChannel(first) || !IsChannel(second)) {
        TRACE_ERR("Monitor channels %d and %d, the processors have %d; nothing routed", int(first), int(second),
                  cFPGAAudioProc::CHANNELS);
        return;
    }
    // The point decides the processor as well as the word: PEQ (6) is word 608 on processor 1,
    // compressor (7) is word 2432 on processor 2. It is looked up before the mapper call, which
    // must be told which of the two to take its inputs from.
    int mixProcessor = 0;
    ULONG const word = ZonePointWord(point, mixProcessor);
    if (word == NOT_ALLOWED) {
        TRACE_ERR("Invalid Monitor Select Type");
        return;
    }
    if (mMapper)
        mMapper->MonitorInputsFromMixProcListens(mixProcessor == 2);
    if (!mMixProcessors)
        return;
    cFPGAMixProc* const processor =
        mixProcessor == 1 ? mMixProcessors->GetFPGAMixProc1() : mMixProcessors->GetFPGAMixProc2();
    if (!processor)
        return;
    processor->WriteConstantsMemoryAsULONG(processor->GetListenUnitPtr(0), UnitWord(first));
    processor->WriteConstantsMemoryAsULONG(processor->GetListenUnitPtr(1), UnitWord(second));
    processor->WriteConstantsMemoryAsULONG(processor->GetListenPointPtr(0), word);
    processor->WriteConstantsMemoryAsULONG(processor->GetListenPointPtr(1), word);
}

void cMonitorManagerDriver::NewMonitorSettings(ULONG type, UBYTE first, UBYTE second, ULONG point)
{
    // Off is tested before the type, since the type kept with an off source need not name an input
    // or a zone.
    if (point == nMonitor::MONITOR_OFF)
        MonitorFromSilence();
    else if (type == ZONE_CHANNEL)
        MonitorZoneChannelPoint(first, second, point);
    else if (type == INPUT_CHANNEL)
        MonitorInputChannelPoint(first, second, point);
    else
        TRACE_ERR("Unknown Channel Type");
}

// ---------------------------------------------------------------------------------------------
// Manager

cMonitorManager::cMonitorManager(cMonitorManagerDriver* driver, cNonVolatileStorageManager& storage)
    : cProcessingObject("Monitor Manager", NUMBER_OF_PARAMETERS, true),
      mDriver(driver),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, GetName()),
      mLevel(mCells.Take(2)),
      mMute(mCells.Take(1))
{
    if (mDriver)
        mDriver->MonitorFromSilence();
    // Cells that do not close as valid get level word 0 and mute off, and are then sealed.
    if (!mCells.Close()) {
        WriteCellWord(mLevel, 0);
        *mMute = 0;
        mCells.Seal();
    }
    WriteLevel();
}

cMonitorManager::~cMonitorManager() { Unregister(); }

GAIN cMonitorManager::GetLevel() const
{
    // The stored word is read as signed and held at GAIN_OFF from below, so both the driver and
    // the parameter reports see the limited value.
    SWORD const level = static_cast<SWORD>(ReadCellWord(mLevel));
    return level < GAIN_OFF ? GAIN_OFF : level;
}

void cMonitorManager::WriteLevel()
{
    if (!mDriver)
        return;
    // While a source change is under way the coefficient stays 0. A level or mute message arriving
    // then is stored but cannot open the output early; Switch applies it at the end.
    if (mPhase != PHASE_IDLE)
        mDriver->WriteLevelCoefficient(0);
    else
        mDriver->SetMonitorLevel(GetLevel(), GetMute());
}

// The phase must be set before WriteLevel, which looks at it to decide on silence. A further
// source change during the mute starts the full count again, and the source it replaces is never
// routed.
void cMonitorManager::StartMuting()
{
    mPhase = PHASE_MUTING;
    mFrameCount = MUTE_FRAMES;
    WriteLevel();
}

// Returns true when a change has been started, false when the source is refused or is already the
// current one.
bool cMonitorManager::NewMonitorSource(UBYTE, ULONG point, ULONG type, UBYTE first, UBYTE second)
{
    if (!IsTapPoint(point)) {
        // A point that is not a tap counts as off. Its type and channels are set to fixed values
        // so that leftovers in a request cannot make two equal off requests look different.
        type = 2;
        first = 1;
        second = 1;
    } else if ((type == INPUT_CHANNEL || type == ZONE_CHANNEL) &&
               (!IsChannel(first) || !IsChannel(second))) {
        TRACE_ERR("%s - channels %d and %d, the processors have %d; ignored", GetName(), int(first), int(second),
                  cFPGAAudioProc::CHANNELS);
        return false;
    }
    // Asking for the current source again returns here, so the output is not muted for nothing.
    if (point == mSourcePoint && type == mChannelType && first == mFirstChannel && second == mSecondChannel)
        return false;
    mSourcePoint = point;
    mChannelType = type;
    mFirstChannel = first;
    mSecondChannel = second;
    StartMuting();
    return true;
}

void cMonitorManager::NewMonitorSourceMessage(cTWNetMessage const& message, UBYTE index)
{
    cRecordReader reader(message);
    ULONG const point = reader.Byte();
    ULONG type = 0;
    UBYTE first = 0;
    UBYTE second = 0;
    // Off is a single byte, while a tap point is followed by type, first and second channel, four
    // bytes in all. Failed is tested once after the reads, so a short message changes nothing.
    if (IsTapPoint(point)) {
        type = reader.Byte();
        first = reader.Byte();
        second = reader.Byte();
    }
    if (reader.Failed()) {
        TRACE_ERR("%s - monitor point of %d bytes; ignored", GetName(), int(message.GetLength()));
        return;
    }
    NewMonitorSource(index, point, type, first, second);
}

// Goes to off through the same mute as any other change. The linked objects are told here, because
// this change does not come from a parameter message.
void cMonitorManager::ClearAllMonitorSource()
{
    if (mSourcePoint == nMonitor::MONITOR_OFF && mChannelType == 0 && mFirstChannel == 1 && mSecondChannel == 1)
        return;
    mSourcePoint = nMonitor::MONITOR_OFF;
    mChannelType = 0;
    mFirstChannel = 1;
    mSecondChannel = 1;
    StartMuting();
    InformByte(MONITOR_POINT, 0);
}

void cMonitorManager::Switch()
{
    // Routing happens while the coefficient is still 0, so the jump between sources is not heard.
    // The phase must then be idle before WriteLevel, or that would write 0 again and leave the
    // output silent.
    if (mDriver)
        mDriver->NewMonitorSettings(mChannelType, mFirstChannel, mSecondChannel, mSourcePoint);
    mPhase = PHASE_IDLE;
    WriteLevel();
}

void cMonitorManager::ActionTick()
{
    // The tick that brings the count to 0 just moves on to PHASE_SWITCH; the routing follows one
    // tick later. A count of 3 therefore switches on the fourth tick.
    if (mPhase == PHASE_MUTING) {
        if (mFrameCount > 0)
            --mFrameCount;
        if (mFrameCount == 0)
            mPhase = PHASE_SWITCH;
    } else if (mPhase == PHASE_SWITCH) {
        Switch();
    }
}

bool cMonitorManager::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    switch (parameter) {
    case MONITOR_POINT:
        NewMonitorSourceMessage(message, 0);
        return true;
    case MONITOR_LEVEL:
        DoNotEcho();
        if (!HasWord(message)) {
            TRACE_ERR("%s - level of %d bytes; ignored", GetName(), int(message.GetLength()));
            return true;
        }
        // The whole word is stored as received; the lower limit is applied on reading, in
        // GetLevel.
        WriteCellWord(mLevel, static_cast<UWORD>(UWORDToGain(message.GetDataBufferUWORD(0))));
        WriteLevel();
        return true;
    case MONITOR_MUTE:
        DoNotEcho();
        if (!HasByte(message)) {
            TRACE_ERR("%s - mute of %d bytes; ignored", GetName(), int(message.GetLength()));
            return true;
        }
        *mMute = BoolToUBYTE(UBYTEToBool(message.GetDataBufferUBYTE(0)));
        WriteLevel();
        return true;
    default:
        return false;
    }
}

bool cMonitorManager::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    switch (parameter) {
    case MONITOR_POINT:
        value.Byte(UBYTE(mSourcePoint));
        // Mirrors the message form: one byte for off, four for a tap point. The source reported is
        // the one last accepted, even while the mute before its routing is still running.
        if (IsTapPoint(mSourcePoint)) {
            value.Byte(UBYTE(mChannelType));
            value.Byte(mFirstChannel);
            value.Byte(mSecondChannel);
        }
        return true;
    case MONITOR_LEVEL: value.Word(GainToUWORD(GetLevel())); return true;
    case MONITOR_MUTE: value.Byte(*mMute); return true;
    default: return false;
    }
}
