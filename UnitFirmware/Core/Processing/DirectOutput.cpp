/*
 * Turns an input channel's stored trim and the fader, mute and total gain it may follow into one
 * output gain, and writes that gain to the channel's FPGA block. Settings and mixer values arrive
 * as messages. Each is kept in a member or in the stored trim cell, and then UpdateDriverTrim
 * works the gain out afresh with OutputGain and hands it to the driver. The driver converts it to
 * a coefficient. Until follow mute has arrived, UpdateDriverTrim writes nothing, so the off gain
 * set by the constructor stays in force.
 */
#include "UnitFirmware/Core/Processing/DirectOutput.h"

#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

namespace {
// A record's SWORD as a gain: -32768 is taken as off, like -32767.
SWORD AsGain(SWORD value) { return value < GAIN_OFF ? GAIN_OFF : value; }

// Gains from -51 to 51 become 0, while 52 stays 52. Applying it twice changes nothing, so
// OutputGain and the driver can both use it.
SWORD Snapped(SWORD gain)
{
    return (gain >= -cDirectOutput::UNITY_WINDOW && gain <= cDirectOutput::UNITY_WINDOW) ? SWORD(0) : gain;
}
} // namespace

cDirectOutput::cDirectOutput(char const* name, cDirectOutputDriver* driver, cNonVolatileStorageManager* storage,
                             UBYTE channel, bool stereo, bool forceDefaults)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS),
      mDriver(driver),
      mChannel(channel),
      mStereo(stereo),
      mCells(storage, SENTINEL_BEGINNING, SENTINEL_END, GetName()),
      mTrim(mCells.Take(2))
{
    // When Close returns false the cell gets 0 dB before Seal is called. StoreTrim is used rather
    // than SetTrim because the driver is to be set to off below.
    if (!mCells.Close(forceDefaults)) {
        StoreTrim(0);
        InformGain(TRIM, 0);
        mCells.Seal();
    }
    CreateAssignments(false);
    SetRecallFilter(false);
    // Silent until the global object's settings arrive through their links.
    if (mDriver)
        mDriver->SetTrim(GAIN_OFF);
}

cDirectOutput::~cDirectOutput() { Unregister(); }

SWORD cDirectOutput::GetTrim() const { return AsGain(static_cast<SWORD>(ReadCellWord(mTrim))); }

void cDirectOutput::StoreTrim(SWORD trim) { WriteCellWord(mTrim, static_cast<UWORD>(AsGain(trim))); }

UBYTE cDirectOutput::GetMixerInput() const
{
    // Clearing the lowest bit gives both halves of a pair the same input: channels 6 and 7 both
    // follow input 6.
    return mStereo ? static_cast<UBYTE>(mChannel & ~1u) : mChannel;
}

void cDirectOutput::CreateAssignments(bool remove)
{
    // The mixer's tables have 64 inputs.
    UBYTE const input = GetMixerInput();
    // Input 64 would run into the next group of mixer parameters: its mute would be 28800 + 64 =
    // 28864, which is the total main gain of input 0.
    if (input >= 64) {
        TRACE_ERR("%s - input %d has no mixer input to follow", GetName(), input);
        return;
    }
    // Fader and mute come in as methods 256 and 257 and end up in OtherMessage; the total gain
    // below is sent to parameter 4101 and ends up in ParameterMessage. Input 5 uses mixer
    // parameters 28677, 28805 and 28869.
    cAudioDriver::QueueLink("Mixer", static_cast<UWORD>(MIXER_INPUT_GAIN + input), GetName(), M_CHANNEL_FADER_GAIN,
                            true, remove, false);
    cAudioDriver::QueueLink("Mixer", static_cast<UWORD>(MIXER_INPUT_MUTE + input), GetName(), M_CHANNEL_MUTE, true,
                            remove, false);
    cAudioDriver::QueueLink("Mixer", static_cast<UWORD>(MIXER_TOTAL_INPUT_MAIN_GAIN + input), GetName(),
                            static_cast<UWORD>(PARAMETER_BASE + TOTAL_MAIN_GAIN), true, remove, false);
}

void cDirectOutput::SetStereo(bool stereo)
{
    if (stereo == mStereo)
        return;
    // The old links must go before mStereo changes, because GetMixerInput derives the input from
    // it. For channel 7 going stereo, this removes the links to input 7 and then makes those to
    // input 6.
    CreateAssignments(true);
    mStereo = stereo;
    CreateAssignments(false);
}

// Follow all takes precedence over follow fader: the total gain then replaces the fader gain and
// is not added to it. With trim -256 and a followed fader at -1280 the result is -1536, or -6 dB;
// with trim 256 and fader -230 the sum of 26 is snapped to 0.
SWORD cDirectOutput::OutputGain(SWORD trim, bool followFader, bool followMute, bool followAll, SWORD fader,
                                bool mute, SWORD total)
{
    if (followMute && mute)
        return GAIN_OFF;
    SWORD result;
    if (followAll || followFader) {
        // Follow all brings the mute with it, even when follow mute is off.
        if (followAll && mute)
            return GAIN_OFF;
        SWORD const added = followAll ? total : fader;
        // Off on either side has to win before the addition. A fader at -32767 plus a trim of 2560
        // would otherwise give -30207, which is no longer off.
        if (trim <= GAIN_OFF || added <= GAIN_OFF)
            return GAIN_OFF;
        // In 32 bits and held to the gain range; a sum at or below -32767 is off.
        result = AddGains(trim, added);
    } else {
        result = trim;
    }
    return Snapped(result);
}

void cDirectOutput::UpdateDriverTrim()
{
    // mSettingsReceived is set when follow mute arrives. A trim or fader change before that is
    // only remembered, and it counts at the first update afterwards.
    if (!mSettingsReceived || !mDriver)
        return;
    mDriver->SetTrim(OutputGain(GetTrim(), mFollowFader, mFollowMute, mFollowAll, mFaderGain, mMute, mTotalGain));
}

void cDirectOutput::SetSource(eInputChannelSourcePoint point)
{
    mSource = point;
    UpdateDriverSource();
}

void cDirectOutput::UpdateDriverSource()
{
    if (mDriver)
        mDriver->SetSource(static_cast<eInputChannelSourcePoint>(mSource));
}

void cDirectOutput::SetTrim(SWORD trim)
{
    // Stored first, because UpdateDriverTrim reads the trim back from the cell. Nothing is
    // announced here; LoadDefaults and SetStatus call InformGain themselves.
    StoreTrim(trim);
    UpdateDriverTrim();
}

void cDirectOutput::LoadDefaults()
{
    SetTrim(0);
    InformGain(TRIM, 0);
}

bool cDirectOutput::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter >= NUMBER_OF_PARAMETERS)
        return false;
    bool const word = parameter == TRIM || parameter == TOTAL_MAIN_GAIN;
    // A message that is too short still counts as handled, so the result is true and the setting
    // keeps its value. False is returned only for a parameter number outside the range.
    if (word ? !HasWord(message) : !HasByte(message)) {
        TRACE_ERR("%s - parameter %d: message too short (%d bytes); ignored", GetName(), parameter,
                  message.GetLength());
        DoNotEcho();
        return true;
    }
    switch (parameter) {
    case SOURCE_POINT:
        SetSource(static_cast<eInputChannelSourcePoint>(message.GetDataBufferUBYTE(0)));
        return true;
    case TRIM:
        SetTrim(UWORDToGain(message.GetDataBufferUWORD(0)));
        return true;
    default:
        break;
    }
    // The follow settings and the gain come from the global object and the mixer, and go
    // no further.
    DoNotEcho();
    switch (parameter) {
    case FOLLOW_FADER:
        mFollowFader = UBYTEToBool(message.GetDataBufferUBYTE(0));
        UpdateDriverTrim();
        break;
    case FOLLOW_MUTE:
        mFollowMute = UBYTEToBool(message.GetDataBufferUBYTE(0));
        // The global object queues its follow mute link last, so by now the source point and the
        // other follow settings should be in place.
        mSettingsReceived = true;
        UpdateDriverTrim();
        break;
    case FOLLOW_ALL:
        mFollowAll = UBYTEToBool(message.GetDataBufferUBYTE(0));
        UpdateDriverTrim();
        break;
    default:
        // Only TOTAL_MAIN_GAIN can get here. The gain is kept even while follow all is off, so
        // that switching it on later uses the current value at once.
        mTotalGain = UWORDToGain(message.GetDataBufferUWORD(0));
        if (mFollowAll)
            UpdateDriverTrim();
        break;
    }
    return true;
}

void cDirectOutput::OtherMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case M_CHANNEL_FADER_GAIN:
        if (!HasWord(message)) {
            TRACE_ERR("%s - fader gain: message too short; ignored", GetName());
            return;
        }
        mFaderGain = UWORDToGain(message.GetDataBufferUWORD(0));
        if (mFollowFader)
            UpdateDriverTrim();
        return;
    case M_CHANNEL_MUTE:
        if (!HasByte(message)) {
            TRACE_ERR("%s - channel mute: message too short; ignored", GetName());
            return;
        }
        mMute = UBYTEToBool(message.GetDataBufferUBYTE(0));
        // Both options make the output obey the mute, so either one calls for a new gain.
        if (mFollowMute || mFollowAll)
            UpdateDriverTrim();
        return;
    default:
        cProcessingObject::OtherMessage(message);
        return;
    }
}

bool cDirectOutput::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    switch (parameter) {
    case SOURCE_POINT: value.Byte(mSource); return true;
    case TRIM: value.Word(GainToUWORD(GetTrim())); return true;
    case FOLLOW_FADER: value.Byte(BoolToUBYTE(mFollowFader)); return true;
    case FOLLOW_MUTE: value.Byte(BoolToUBYTE(mFollowMute)); return true;
    case FOLLOW_ALL: value.Byte(BoolToUBYTE(mFollowAll)); return true;
    // The total main gain lands here too: it can be received but not queried.
    default: return false;
    }
}

bool cDirectOutput::GetStatusRecord(cRecordWriter& record) const
{
    // Only the trim is recorded, since the source point and follow settings belong to the global
    // object. One version byte and two trim bytes make up the 3 of STATUS_LENGTH.
    record.Byte(DIRECT_OUTPUT_VERSION);
    record.SignedWord(GetTrim());
    return true;
}

bool cDirectOutput::SetStatus(cTWNetMessage const& message, bool)
{
    cRecordReader reader(message);
    int const version = ReadStatusVersion(reader, message, STATUS_LENGTH);
    if (version < 0)
        return true;
    if (version != DIRECT_OUTPUT_VERSION) {
        TRACE_ERR("Direct output version mismatch");
        return true;
    }
    // Limited before the comparison, so a record holding -32768 matches a stored -32767 and causes
    // no write or message.
    SWORD const trim = AsGain(reader.SignedWord());
    if (trim != GetTrim()) {
        SetTrim(trim);
        InformGain(TRIM, trim);
    }
    return true;
}

bool cDirectOutput::CopyDefaults()
{
    LoadDefaults();
    return true;
}

// ---------------------------------------------------------------------------------------

cDirectOutputDriver::cDirectOutputDriver(char const* name, UBYTE channel, bool stereo,
                                         cNonVolatileStorageManager* storage, cFPGAInputProc* processor,
                                         ULONG address, bool forceDefaults)
    : mProcessor(processor), mAddress(address)
{
    // The cDirectOutput constructor already calls SetTrim on this driver, so mProcessor and
    // mAddress have to be set before it runs, as the initialiser list does.
    Own(new cDirectOutput(name, this, storage, channel, stereo, forceDefaults));
}

void cDirectOutputDriver::SetSource(eInputChannelSourcePoint point)
{
    if (mProcessor)
        mProcessor->SetDirectOutSourcePoint(point);
}

void cDirectOutputDriver::SetTrim(SWORD gain)
{
    if (mProcessor)
        mProcessor->WriteCoefficientMemory(static_cast<UWORD>(mAddress),
                                           static_cast<ULONG>(COEFF_LOOKUP.GetCoeffS3d24(Snapped(gain), false)));
}

// ---------------------------------------------------------------------------------------

namespace {
// The trim word in an input channel's block.
constexpr UWORD DIRECT_OUTPUT_TRIM = 96;
} // namespace

cProcessingBlock* BuildDirectOutput(sBlockContext const& context)
{
    // The trim word lies 96 words past the channel's base address, and the driver keeps that sum
    // as its write address.
    return new cDirectOutputDriver(context.mName, context.mChannel, context.mStereo, context.mStorage,
                                   context.mInputProcessor,
                                   cFPGAInputProc::GetChannelBaseAddress(context.mChannel) + DIRECT_OUTPUT_TRIM,
                                   context.mForceDefaults);
}
