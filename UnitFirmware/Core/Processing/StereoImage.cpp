/*
 * Turns a stereo width and mode into two gains for each channel, one for its own input and one for
 * the other input of the pair, and writes them to the DSP coefficient memory. The stereo image
 * object keeps width and mode in stored cells and passes every change to its driver, which looks
 * up the gains in tables built once and converts them to coefficients. Each side of a pair has its
 * own object and driver. The intermediate links the two sides by object name and keeps them equal,
 * with the left side leading.
 */
#include "UnitFirmware/Core/Processing/StereoImage.h"

#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <cmath>
#include <cstdio>

namespace {
// One entry for each width, both ends included. The formulas below are written for a top width of
// 100, so MAX_WIDTH cannot be changed alone.
constexpr int WIDTHS = cStereoImageDriver::MAX_WIDTH + 1;
constexpr double PI = 3.14159265358979323846;

// The direct, cross and side gains of every width, in 1/256 dB truncated toward zero. The
// pan angle runs from 45 degrees at width 0 (both inputs equal: a mono sum) to 0 at width
// 100 (each side its own input only).
struct sWidthTables {
    SWORD mDirect[WIDTHS];
    SWORD mCross[WIDTHS];
    SWORD mSide[WIDTHS];

    sWidthTables()
    {
        for (int w = 0; w < WIDTHS; ++w) {
            // Width 50 gives 22.5 degrees: the direct gain is -352 (about -1.4 dB) and the cross
            // gain -4271 (about -16.7 dB). At width 0 both are -1541, about -6 dB.
            double const theta = (100 - w) * 0.45 * PI / 180.0;
            double const c = std::cos(theta);
            double const s = std::sin(theta);
            mDirect[w] = static_cast<SWORD>(std::trunc(256.0 * 20.0 * std::log10(c * c)));
            // At width 100 the sine is 0 and its logarithm has no finite value to convert, so the
            // entry is set to off directly.
            mCross[w] = w < 100 ? static_cast<SWORD>(std::trunc(256.0 * 20.0 * std::log10(s * s))) : GAIN_OFF;
            // The side gain is linear in dB: -18432 (-72 dB) at width 1, -9309 at 50 and 0 at 100.
            // Width 0 is cut off entirely.
            mSide[w] = w >= 1 ? static_cast<SWORD>(-18432 * (100 - w) / 99) : GAIN_OFF;
        }
    }
};

sWidthTables const& Tables()
{
    // Built on the first call and constant from then on.
    static sWidthTables const tables;
    return tables;
}

SLONG Coefficient(SWORD gain, bool invert = false) { return COEFF_LOOKUP.GetCoeffS3d24(gain, invert); }
} // namespace

cStereoImage::cStereoImage(char const* name, cStereoImageDriver* driver, cNonVolatileStorageManager* storage,
                           UBYTE channel, bool stereo, bool forceDefaults)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS),
      mDriver(driver),
      mChannel(channel),
      mStereo(stereo),
      mCells(storage, SENTINEL_BEGINNING, SENTINEL_END, GetName()),
      mWidth(mCells.Take(2)),
      mMode(mCells.Take(1))
{
    // Without usable stored values the defaults are written first and sealed afterwards. In both
    // branches the driver receives its gains before the constructor ends.
    if (!mCells.Close(forceDefaults)) {
        LoadDefaults();
        mCells.Seal();
    } else {
        UpdateDriver();
    }
    SetRecallFilter(false);
}

cStereoImage::~cStereoImage() { Unregister(); }

UWORD cStereoImage::GetWidth() const { return ReadCellWord(mWidth); }

void cStereoImage::UpdateDriver()
{
    if (!mDriver)
        return;
    // A mono channel passes its own input at 0 dB and nothing from its neighbour, whatever width
    // and mode are stored.
    if (mStereo)
        mDriver->SetStereoImage(GetWidth(), GetMode());
    else
        mDriver->WriteGains(0, GAIN_OFF);
}

void cStereoImage::StoreDefaults()
{
    WriteCellWord(mWidth, DEFAULT_WIDTH);
    *mMode = STEREO_IMAGE_LR;
}

void cStereoImage::InformObjectsOfNewSettings()
{
    InformWord(WIDTH, GetWidth());
    InformByte(MODE, GetMode());
}

void cStereoImage::LoadDefaults()
{
    // The cells come first, since both the driver update and the announcement read them.
    StoreDefaults();
    UpdateDriver();
    InformObjectsOfNewSettings();
}

void cStereoImage::SetWidth(UWORD width)
{
    // Stored as given; the driver limits the width when it works out the gains.
    WriteCellWord(mWidth, width);
    UpdateDriver();
}

void cStereoImage::SetMode(UBYTE mode)
{
    *mMode = mode;
    UpdateDriver();
}

void cStereoImage::SetStereo(bool stereo)
{
    if (stereo == mStereo)
        return;
    // Must change before LoadDefaults, whose driver update chooses between the image and the plain
    // mono gains by this flag.
    mStereo = stereo;
    LoadDefaults();
}

bool cStereoImage::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter >= NUMBER_OF_PARAMETERS)
        return false;
    // The width needs a word and the mode a byte, so the length test depends on the parameter.
    if (parameter == WIDTH ? !HasWord(message) : !HasByte(message)) {
        TRACE_ERR("%s - parameter %d: message too short (%d bytes); ignored", GetName(), parameter,
                  message.GetLength());
        DoNotEcho();
        return true;
    }
    if (parameter == WIDTH)
        SetWidth(message.GetDataBufferUWORD(0));
    else
        SetMode(message.GetDataBufferUBYTE(0));
    return true;
}

bool cStereoImage::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    switch (parameter) {
    case WIDTH: value.Word(GetWidth()); return true;
    case MODE: value.Byte(GetMode()); return true;
    default: return false;
    }
}

bool cStereoImage::GetStatusRecord(cRecordWriter& record) const
{
    record.Byte(STEREO_IMAGE_VERSION1);
    record.Word(GetWidth());
    record.Byte(GetMode());
    return true;
}

bool cStereoImage::SetStatus(cTWNetMessage const& message, bool)
{
    cRecordReader reader(message);
    int const version = ReadStatusVersion(reader, message, STATUS_LENGTH);
    // A negative version means that the record could not be used; the current settings stay.
    if (version < 0)
        return true;
    if (version != STEREO_IMAGE_VERSION1) {
        TRACE_ERR("Invalid version %d", version);
        return true;
    }
    UWORD const width = reader.Word();
    UBYTE const mode = reader.Byte();
    // A recall that changes nothing writes no coefficients and sends no announcement.
    if (width == GetWidth() && mode == GetMode())
        return true;
    // Both cells are written before one driver update. Going through SetWidth and SetMode would
    // first put the new width into effect with the old mode.
    WriteCellWord(mWidth, width);
    *mMode = mode;
    UpdateDriver();
    InformObjectsOfNewSettings();
    return true;
}

bool cStereoImage::CopyDefaults()
{
    LoadDefaults();
    return true;
}

// ---------------------------------------------------------------------------------------

cStereoImageDriver::cStereoImageDriver(char const* name, bool left, cNonVolatileStorageManager* storage,
                                       UBYTE channel, cFPGAAudioProc* processor, UWORD directAddress,
                                       UWORD crossAddress, bool stereo, bool forceDefaults)
    : mLeft(left), mProcessor(processor), mDirectAddress(directAddress), mCrossAddress(crossAddress)
{
    // The new object calls back into this driver from its constructor, so side, processor and
    // addresses have to be initialised before this line.
    Own(new cStereoImage(name, this, storage, channel, stereo, forceDefaults));
}

SWORD cStereoImageDriver::DirectGain(UWORD width) { return Tables().mDirect[width > MAX_WIDTH ? MAX_WIDTH : width]; }

SWORD cStereoImageDriver::CrossGain(UWORD width) { return Tables().mCross[width > MAX_WIDTH ? MAX_WIDTH : width]; }

SWORD cStereoImageDriver::SideGain(UWORD width) { return Tables().mSide[width > MAX_WIDTH ? MAX_WIDTH : width]; }

// Direct is the gain of the channel's own input, cross that of the other input of the pair. The
// same mode therefore gives the left and the right driver different pairs.
void cStereoImageDriver::Coefficients(bool left, UWORD width, UBYTE mode, SLONG& direct, SLONG& cross)
{
    if (width > MAX_WIDTH)
        width = MAX_WIDTH;
    SWORD const d = DirectGain(width);
    SWORD const c = CrossGain(width);
    SWORD const s = SideGain(width);
    switch (mode) {
    case STEREO_IMAGE_LR:
        direct = Coefficient(d);
        cross = Coefficient(c);
        return;
    // The two gains change places: at width 100 each output carries only the other side's input.
    case STEREO_IMAGE_RL:
        direct = Coefficient(c);
        cross = Coefficient(d);
        return;
    case STEREO_IMAGE_L_INVERTED:
        // The left input inverted in both outputs.
        direct = Coefficient(d, left);
        cross = Coefficient(c, !left);
        return;
    // The right input is inverted in both outputs and the gains change places as in RL. At width
    // 100 the left output is the inverted right input and the right output is the left input.
    case STEREO_IMAGE_R_INVERTED:
        direct = Coefficient(c, !left);
        cross = Coefficient(d, left);
        return;
    // The width has no effect here, nor in the two modes after this one.
    case STEREO_IMAGE_MONO:
        direct = Coefficient(MONO_GAIN);
        cross = Coefficient(MONO_GAIN);
        return;
    // Both outputs carry the left input at 0 dB: it is the direct input for the left driver and
    // the cross input for the right one.
    case STEREO_IMAGE_LL:
        direct = Coefficient(left ? 0 : GAIN_OFF);
        cross = Coefficient(left ? GAIN_OFF : 0);
        return;
    case STEREO_IMAGE_RR:
        direct = Coefficient(left ? GAIN_OFF : 0);
        cross = Coefficient(left ? 0 : GAIN_OFF);
        return;
    // The left input is taken as mid and the right one as side: left output = mid + side, right
    // output = mid - side. The width scales only the side, so width 0 leaves mid alone in both
    // outputs.
    case STEREO_IMAGE_MS:
        direct = left ? Coefficient(0) : Coefficient(s, true);
        cross = left ? Coefficient(s) : Coefficient(0);
        return;
    // An unknown mode silences the channel, as both coefficients are zero.
    default:
        direct = 0;
        cross = 0;
        return;
    }
}

void cStereoImageDriver::SetStereoImage(UWORD width, UBYTE mode)
{
    if (width > MAX_WIDTH) {
        TRACE_ERR("Width is %d, max allowed is %d", width, MAX_WIDTH);
        width = MAX_WIDTH;
    }
    // Only traced: the mode goes on to Coefficients, whose default case mutes the output.
    if (mode > STEREO_IMAGE_MS)
        TRACE_ERR("Invalid stereo image mode %d", mode);
    SLONG direct = 0;
    SLONG cross = 0;
    Coefficients(mLeft, width, mode, direct, cross);
    Write(direct, cross);
}

// Takes gains in 1/256 dB and bypasses the width tables; mono channels are set this way.
void cStereoImageDriver::WriteGains(SWORD direct, SWORD cross) { Write(Coefficient(direct), Coefficient(cross)); }

void cStereoImageDriver::Write(SLONG direct, SLONG cross)
{
    if (!mProcessor)
        return;
    mProcessor->WriteCoefficientMemory(mDirectAddress, static_cast<ULONG>(direct));
    mProcessor->WriteCoefficientMemory(mCrossAddress, static_cast<ULONG>(cross));
}

// ---------------------------------------------------------------------------------------

cStereoImageIntermediate::cStereoImageIntermediate(char const* name, UBYTE input)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS), mInput(input)
{
    CreateAssignments();
}

cStereoImageIntermediate::~cStereoImageIntermediate() { Unregister(); }

void cStereoImageIntermediate::CreateAssignments()
{
    // A pair's left input is even and its right one within the unit's 64 inputs.
    if (mInput >= 63) {
        // Input 62 is the last that can lead a pair, with 63 as its right side. Beyond it no links
        // are queued.
        TRACE_ERR("%s - no stereo image pair at input %d", GetName(), mInput + 1);
        return;
    }
    char left[48];
    char right[48];
    // Inputs count from 0 and the names from 1: input 4 links to channels 05 and 06. The text must
    // match the names of the stereo image objects, as the links are made by name.
    std::snprintf(left, sizeof(left), "Stereo Image Input Channel %02d", mInput + 1);
    std::snprintf(right, sizeof(right), "Stereo Image Input Channel %02d", mInput + 2);
    struct sLink {
        char const* mObject;
        UWORD mTheirs;
        UWORD mOwn;
    } const links[] = {
        {left, cStereoImage::WIDTH, LEFT_WIDTH},
        {left, cStereoImage::MODE, LEFT_MODE},
        {right, cStereoImage::WIDTH, RIGHT_WIDTH},
        {right, cStereoImage::MODE, RIGHT_MODE},
    };
    for (sLink const& link : links)
        cAudioDriver::QueueLink(link.mObject, static_cast<UWORD>(PARAMETER_BASE + link.mTheirs), GetName(),
                                static_cast<UWORD>(PARAMETER_BASE + link.mOwn), true, false, true);
}

void cStereoImageIntermediate::NewWidth(UWORD width)
{
    // A value set on the intermediate itself goes to both channels.
    mWidth = width;
    InformWord(LEFT_WIDTH, width);
    InformWord(RIGHT_WIDTH, width);
}

void cStereoImageIntermediate::NewMode(UBYTE mode)
{
    mMode = mode;
    InformByte(LEFT_MODE, mode);
    InformByte(RIGHT_MODE, mode);
}

void cStereoImageIntermediate::NewLeftWidth(UWORD width)
{
    // The left channel leads: its value becomes the common one and is passed to the intermediate's
    // own subscribers and to the right channel, but not back to the left.
    mWidth = width;
    InformWord(WIDTH, width);
    InformWord(RIGHT_WIDTH, width);
}

void cStereoImageIntermediate::NewLeftMode(UBYTE mode)
{
    mMode = mode;
    InformByte(MODE, mode);
    InformByte(RIGHT_MODE, mode);
}

void cStereoImageIntermediate::NewRightWidth(UWORD width)
{
    // The right side follows the left: a width of its own is sent back.
    if (width != mWidth)
        InformWord(RIGHT_WIDTH, mWidth);
}

void cStereoImageIntermediate::NewRightMode(UBYTE mode)
{
    // With mode 2 stored, a right channel reporting 5 is sent 2 again. An equal mode gets no
    // answer, so a channel that repeats what it was sent starts no new exchange.
    if (mode != mMode)
        InformByte(RIGHT_MODE, mMode);
}

bool cStereoImageIntermediate::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter < WIDTH || parameter >= NUMBER_OF_PARAMETERS)
        return false;
    bool const width = parameter == WIDTH || parameter == LEFT_WIDTH || parameter == RIGHT_WIDTH;
    if (width ? !HasWord(message) : !HasByte(message)) {
        TRACE_ERR("%s - parameter %d: message too short (%d bytes); ignored", GetName(), parameter,
                  message.GetLength());
        DoNotEcho();
        return true;
    }
    // Only the variable that matches the parameter is read from the message; the other stays 0 and
    // its cases are not reached.
    UWORD const word = width ? message.GetDataBufferUWORD(0) : 0;
    UBYTE const byte = width ? 0 : message.GetDataBufferUBYTE(0);
    switch (parameter) {
    case WIDTH: NewWidth(word); break;
    case MODE: NewMode(byte); break;
    case LEFT_WIDTH: NewLeftWidth(word); break;
    case LEFT_MODE: NewLeftMode(byte); break;
    case RIGHT_WIDTH: NewRightWidth(word); break;
    default: NewRightMode(byte); break;
    }
    return true;
}

bool cStereoImageIntermediate::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    switch (parameter) {
    case WIDTH: value.Word(mWidth); return true;
    case MODE: value.Byte(mMode); return true;
    // The left and right parameters have no value of their own to report; they serve as link ends
    // to the two channels.
    default: return false;
    }
}

void cStereoImageIntermediate::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                               UWORD sourceMethod)
{
    // Keeps other objects from syncing to the four link parameters, for which ParameterValue has
    // no answer. Method numbers include PARAMETER_BASE here, unlike the parameter numbers above.
    if (sourceMethod >= PARAMETER_BASE + LEFT_WIDTH && sourceMethod <= PARAMETER_BASE + RIGHT_MODE) {
        TRACE_ERR("No one should sync to this parameter");
        return;
    }
    cProcessingObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
}

// ---------------------------------------------------------------------------------------

cProcessingBlock* BuildStereoImage(sBlockContext const& context)
{
    // Direct gain at the channel's first word, cross gain at the next; the even channel of a
    // pair is its left side.
    UWORD const direct = cFPGAInputProc::GetChannelBaseAddress(context.mChannel);
    // Channel 4 gets the left driver and channel 5 the right one, each with the two words at its
    // own base address.
    return new cStereoImageDriver(context.mName, context.mChannel % 2 == 0, context.mStorage, context.mChannel,
                                  context.mInputProcessor, direct, static_cast<UWORD>(direct + 1), context.mStereo,
                                  context.mForceDefaults);
}

cNetObject* BuildStereoImageIntermediate(sIntermediateContext const& context)
{
    return new cStereoImageIntermediate(context.mName, context.mChannel);
}
