/*
 * Controls the unit's own mic pres over SPI and gives the channel mapper the matching digital
 * trim. The constructor settles the board ID and with it the input count; CreateNetObjects then
 * attaches the mapper and audio core and builds the inputs. SetGain, SetPad and SetPhPwr change
 * stored bytes and raise mFramePending, and the next TickEvent sends them together in one frame,
 * whereas trims and mutes go to the mapper at once.
 */
#include "UnitFirmware/Core/Inputs/UnitMicPreInputDriver.h"

#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/HWGPIODriverBase.h"
#include "UnitFirmware/Core/Inputs/AnalogueInput.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"
#include "UnitFirmware/Core/SPIMasterBase.h"

#include "TWNet/Core/Trace.h"

#include <cstdio>

// One entry per 256 units of gain: a code for the SPI frame and a trim for the mapper. Where
// neighbours share a code, the trim climbs by about 256 to supply the step the code does not: code
// 136 serves indexes 0 to 4 with trims from -256 to 768.
const cUnitMicPreInputDriver::sGainEntry cUnitMicPreInputDriver::GAIN_TABLE[GAIN_TABLE_SIZE] = {
    {136, -256}, {136, 0},   {136, 256},  {136, 512},  {136, 768},  {72, -691}, {72, -435}, {72, -179},
    {72, 76},    {64, -128}, {64, 102},   {68, -76},   {40, -153},  {32, -179}, {36, -230}, {130, 0},
    {2, -25},    {66, 0},    {104, 0},    {34, -25},   {100, 153},  {134, 0},   {70, 0},    {38, -25},
    {131, 0},    {35, -128}, {24, -153},  {20, -25},   {18, -128},  {18, 128},  {22, 0},    {19, -25},
    {129, -25},  {33, 51},   {97, 128},   {69, 25},    {17, 76},    {88, -25},  {86, -76},  {48, -51},
    {54, 0},     {81, 0},    {49, -51},   {53, -51},   {53, 204},   {112, 0},   {23, 0},    {113, 51},
    {87, 0},     {55, 102},  {55, 358},   {119, -25},  {119, 230},  {119, 486}, {119, 742}, {119, 998},
    {119, 1254}, {119, 1510}, {119, 1766}, {119, 2022}, {119, 2278},
};

cUnitMicPreInputDriver::sGainEntry cUnitMicPreInputDriver::LookUpGain(SWORD gain, SWORD* clamped)
{
    // The gain is clamped first and then cut down to a whole step: 700, if within MAX_GAIN, gives
    // 700 / 256 = 2 and entry {136, 256}, while the caller still gets 700 back in clamped. A
    // negative gain gives entry 0.
    SWORD const g = gain < 0 ? SWORD(0) : (gain > MAX_GAIN ? MAX_GAIN : gain);
    if (clamped)
        *clamped = g;
    UWORD index = UWORD(g / 256);
    if (index >= GAIN_TABLE_SIZE)
        index = GAIN_TABLE_SIZE - 1;
    return GAIN_TABLE[index];
}

cUnitMicPreInputDriver::cUnitMicPreInputDriver(cSPIMasterBase* spi, cHWGPIODriverBase* gpio,
                                               nZRXUnitType::eZRXUnitType unitType)
    : mSPI(spi), mGPIO(gpio)
{
    // All slots are filled, not just those the board has, because the frame carries twelve codes
    // on every board.
    for (UWORD i = 0; i < MAX_INPUTS; ++i) {
        mGainCodes[i] = GAIN_TABLE[0].mCode;
        mGainTrims[i] = GAIN_TABLE[0].mTrim;
        mRouterGains[i] = GAIN_TABLE[0].mTrim;
    }
    switch (unitType) {
    case nZRXUnitType::ZRX_REAL_HW: {
        cSPIMasterBase::sSPIConfig config;
        config.mClockKHz = 1000;
        config.mReadOnly = true;
        config.mChipSelect = SPI_CS_MIC_PRE;
        UBYTE id = 0;
        // Without an SPI master the ID stays 0, which SetInputCountForBoard traces as unknown and
        // answers with 12 inputs.
        if (mSPI)
            mSPI->SPITransaction(config, &id, 1);
        mBoardID = id;
        SetInputCountForBoard();
        break;
    }
    case nZRXUnitType::ZRX_64_BRINDLET:
        mBoardID = 1;
        mInputCount = 12;
        break;
    case nZRXUnitType::ZRX_32_TOVEMARK:
        mBoardID = 16;
        mInputCount = 12;
        break;
    case nZRXUnitType::ZRX_16_DUNMOLE:
        mBoardID = 24;
        mInputCount = 8;
        break;
    default:
        TRACE_ERR("Unknown unit type");
        mBoardID = 0;
        SetInputCountForBoard();
        break;
    }
}

cUnitMicPreInputDriver::~cUnitMicPreInputDriver()
{
    for (auto*& input : mAnalogueInputs) {
        delete input;
        input = nullptr;
    }
}

// An ID that is traced as wrong or unknown still gets 12 inputs, so the driver goes on working. No
// count may exceed MAX_INPUTS, the size the per-input loops rely on.
void cUnitMicPreInputDriver::SetInputCountForBoard()
{
    switch (mBoardID) {
    case 1:
    case 2:
    case 16:
        mInputCount = 12;
        break;
    case 24:
        mInputCount = 8;
        break;
    case 32:
    case 40:
        TRACE_ERR("Wrong BoardID!");
        mInputCount = 12;
        break;
    default:
        TRACE_ERR("Unknown Board ID");
        mInputCount = 12;
        break;
    }
}

// IDs 1 and 2 share a unit type, so the ID cannot be recovered from the answer. IDs without a type
// of their own, 0 included, are traced and answered as ZRX_64_BRINDLET.
nZRXUnitType::eZRXUnitType cUnitMicPreInputDriver::GetZRXUnitType() const
{
    switch (mBoardID) {
    case 1:
    case 2:
        return nZRXUnitType::ZRX_64_BRINDLET;
    case 16:
        return nZRXUnitType::ZRX_32_TOVEMARK;
    case 24:
        return nZRXUnitType::ZRX_16_DUNMOLE;
    default:
        TRACE_ERR("Unknown Board ID");
        return nZRXUnitType::ZRX_64_BRINDLET;
    }
}

void cUnitMicPreInputDriver::SetGain(UWORD input, SWORD gain)
{
    if (input >= mInputCount)
        return;
    SWORD clamped = 0;
    sGainEntry const entry = LookUpGain(gain, &clamped);
    mGainCodes[input] = entry.mCode;
    // Kept apart from mRouterGains, which MuteInput overwrites, so that UnMuteInput has a trim to
    // go back to.
    mGainTrims[input] = entry.mTrim;
    mRouterGains[input] = entry.mTrim;
    if (mChannelMapper)
        mChannelMapper->SetUnitInputGain(input, entry.mTrim);
    mFramePending = true;
    mEchoedGains[input] = clamped;
    if (mDeviceManager)
        mDeviceManager->NewMicPreGain(AUDIO_SOURCE_LOCAL_INPUT, input, clamped);
}

void cUnitMicPreInputDriver::SetPad(UWORD input, bool on)
{
    if (input >= mInputCount)
        return;
    // Four inputs share a byte: input 6 falls in byte 1. Only this input's pad bit changes, so its
    // phantom bit and its neighbours keep their state.
    UBYTE& bits = mPadPhantom[input / 4];
    bits = on ? UBYTE(bits | PadBit(input)) : UBYTE(bits & ~PadBit(input));
    mFramePending = true;
}

void cUnitMicPreInputDriver::SetPhPwr(UWORD input, bool on)
{
    if (input >= mInputCount)
        return;
    UBYTE& bits = mPadPhantom[input / 4];
    bits = on ? UBYTE(bits | PhantomBit(input)) : UBYTE(bits & ~PhantomBit(input));
    mFramePending = true;
}

// Mutes in the mapper alone: the gain code is untouched and no frame is requested. UnMuteInput
// later restores the trim that SetGain stored last.
void cUnitMicPreInputDriver::MuteInput(UWORD input)
{
    if (input >= MAX_INPUTS)
        return;
    mRouterGains[input] = GAIN_OFF;
    if (mChannelMapper)
        mChannelMapper->SetUnitInputGain(input, GAIN_OFF);
}

void cUnitMicPreInputDriver::UnMuteInput(UWORD input)
{
    if (input >= MAX_INPUTS)
        return;
    mRouterGains[input] = mGainTrims[input];
    if (mChannelMapper)
        mChannelMapper->SetUnitInputGain(input, mGainTrims[input]);
}

void cUnitMicPreInputDriver::SendMIDIPad(UWORD input, bool on)
{
    if (mDeviceManager)
        mDeviceManager->NewMicPrePad(AUDIO_SOURCE_LOCAL_INPUT, input, on);
}

void cUnitMicPreInputDriver::SendMIDIPhPwr(UWORD input, bool on)
{
    if (mDeviceManager)
        mDeviceManager->NewMicPrePP(AUDIO_SOURCE_LOCAL_INPUT, input, on);
}

cAnalogueInput* cUnitMicPreInputDriver::GetAnalogueInput(UWORD input) const
{
    if (input >= mInputCount) {
        TRACE_ERR("Invalid Port Number %d", input);
        return nullptr;
    }
    return mAnalogueInputs[input];
}

void cUnitMicPreInputDriver::SetRecallFilter(UWORD input, bool filter)
{
    if (input >= mInputCount || !mAnalogueInputs[input])
        return;
    mAnalogueInputs[input]->SetRecallFilter(filter);
}

void cUnitMicPreInputDriver::CreateNetObjects(cNonVolatileStorageManager& storage, cAudioCoreDM* dm,
                                              cChannelMapper* mapper)
{
    // Both pointers are set before the inputs are built, so that a call coming back into this
    // driver meanwhile already finds them.
    mDeviceManager = dm;
    mChannelMapper = mapper;
    char name[64];
    for (UWORD i = 0; i < mInputCount && i < MAX_INPUTS; ++i) {
        // Makes a repeated call harmless to existing inputs: only empty slots are filled.
        if (mAnalogueInputs[i])
            continue;
        std::snprintf(name, sizeof name, "Unit Analogue Input, Number %02d", i + 1);
        mAnalogueInputs[i] = new cAnalogueInput(storage, this, i, name);
    }
    // Requests a frame even if no setting has changed, so the next tick sends the stored state.
    mFramePending = true;
}

void cUnitMicPreInputDriver::TickEvent()
{
    // The output is released one tick late. A tick that finds mReleaseDone false sets mReleaseHold
    // at its end, after any pending frame was sent; the following tick drives HW_GPIO_2 false and
    // sets mReleaseDone, which ends the sequence.
    if (mReleaseHold) {
        if (mGPIO)
            mGPIO->SetGPOState(HW_GPIO_2, false);
        mReleaseDone = true;
        mReleaseHold = false;
    }
    if (mFramePending) {
        // Several changes between two ticks cost one transfer, since the frame holds the full
        // state.
        mFramePending = false;
        // Runs from the highest input down, with each pad and phantom byte in the middle of the
        // four codes it belongs to: codes 11 and 10, byte 2, codes 9 and 8. Reordering would give
        // inputs each other's settings.
        UBYTE frame[FRAME_LENGTH] = {
            mGainCodes[11], mGainCodes[10], mPadPhantom[2], mGainCodes[9], mGainCodes[8],
            mGainCodes[7],  mGainCodes[6],  mPadPhantom[1], mGainCodes[5], mGainCodes[4],
            mGainCodes[3],  mGainCodes[2],  mPadPhantom[0], mGainCodes[1], mGainCodes[0],
        };
        cSPIMasterBase::sSPIConfig config;
        config.mClockKHz = 1000;
        config.mWriteOnly = true;
        config.mChipSelect = SPI_CS_MIC_PRE;
        if (mSPI)
            mSPI->SPITransaction(config, frame, FRAME_LENGTH);
    }
    if (!mReleaseDone)
        mReleaseHold = true;
}

void cBrindletUnitMicPreInputDriver::SetADCType()
{
    // Only the last byte varies: 0 for board 1 and 1 for any other ID. Board 2 thus differs from
    // board 1 here although both have the same unit type, so the test must stay on mBoardID.
    UBYTE frame[5] = {0xE1, 0x00, 0x00, 0x03, UBYTE(mBoardID != 1 ? 1 : 0)};
    cSPIMasterBase::sSPIConfig config;
    config.mClockKHz = 48000;
    config.mWriteOnly = true;
    config.mChipSelect = SPI_CS_MIX_FPGA_COMMAND;
    if (mSPI)
        mSPI->SPITransaction(config, frame, sizeof(frame));
}
