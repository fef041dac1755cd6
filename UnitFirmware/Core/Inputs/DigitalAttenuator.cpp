#include "UnitFirmware/Core/Inputs/DigitalAttenuator.h"

#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

cDigitalAttenuator::cDigitalAttenuator(char const* name, cDigitalAttenuatorDriver* driver,
                                       cNonVolatileStorageManager& storage, bool reset)
    : cStandInNetObject(name, NUMBER_OF_PARAMETERS, false, STANDIN_BYTE), mDriver(driver)
{
    BindParameters({
        {0, 0, 0, STANDIN_GAIN, 0},
        {1, 1, 0, STANDIN_BYTE, 0},
        {2, 2, 0, STANDIN_BYTE, 0},
        {3, 3, 0, STANDIN_BYTE, 0},
    });
    AllocateGroup(storage, START_SENTINEL, {2, 1, 1, 1}, END_SENTINEL, name, reset);
    EnableStatusRecord(1);
    mRunningTrim = UWORDToGain(GetTrim());
}

cDigitalAttenuator::~cDigitalAttenuator() = default;

void cDigitalAttenuator::LoadDefaults()
{
    mRunningTrim = 0;
    SetParameterWord(0, 0x8000, true);
    SetParameterWord(1, 0, true);
    SetParameterWord(2, 0, true);
    InformParameter(3);
}

void cDigitalAttenuator::GetStatus(cTWNetMessage const& request)
{
    UWORD const trim = static_cast<UWORD>(UWORDToGain(GetTrim()));
    QByteArray record(7, '\0');
    record[0] = 1;
    record[1] = static_cast<char>(trim >> 8);
    record[2] = static_cast<char>(trim & 0xFF);
    record[3] = static_cast<char>(GetParameterByte(1));
    record[4] = static_cast<char>(GetParameterByte(2));
    SendReply(request, record);
}

void cDigitalAttenuator::TakeStatus(cTWNetMessage const& message)
{
    if (!message.HasBytes(0, 5)) {
        TRACE_ERR("%s: status message too short, Length = %d", GetName(), message.GetLength());
        return;
    }
    if (message.GetDataBufferUBYTE(0) != 1) {
        TRACE_ERR("Mismatched version numbers");
        return;
    }
    SWORD const trim = static_cast<SWORD>(message.GetDataBufferUWORD(1));
    UBYTE const polarity = message.GetDataBufferUBYTE(3) != 0 ? 1 : 0;
    UBYTE const mute = message.GetDataBufferUBYTE(4) != 0 ? 1 : 0;
    UWORD const word = GainToUWORD(trim);
    if (word == GetTrim() && polarity == GetParameterByte(1) && mute == GetParameterByte(2))
        return;
    SetParameterWord(0, word, false);
    mRunningTrim = trim;
    SetParameterWord(1, polarity, false);
    SetParameterWord(2, mute, false);
    for (UWORD p = 0; p < NUMBER_OF_PARAMETERS; ++p)
        InformParameter(p);
}

void cDigitalAttenuator::OtherMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case M_ALL_COPY_DEFAULT_TO_CURRENT_STORE:
        LoadDefaults();
        return;
    case 256: {
        // A whole-decibel step of the mic pre, taken back out of the trim while
        // compensation is on; the trim stops at +-24 dB, the running trim goes on.
        if (!message.HasBytes(0, 2)) {
            TRACE_ERR("%s: compensation message too short, Length = %d", GetName(), message.GetLength());
            return;
        }
        if (GetParameterByte(3) == 0)
            return;
        mRunningTrim = static_cast<SWORD>(mRunningTrim + static_cast<SWORD>(message.GetDataBufferUWORD(0)));
        SWORD const trim = mRunningTrim < -6144 ? SWORD(-6144) : mRunningTrim > 6144 ? SWORD(6144) : mRunningTrim;
        SetParameterWord(0, static_cast<UWORD>(static_cast<UWORD>(trim) ^ 0x8000), true);
        return;
    }
    default:
        cStandInNetObject::OtherMessage(message);
    }
}

void cDigitalAttenuator::MIDITrim(UWORD word)
{
    SetParameterWord(0, word, true);
    mRunningTrim = UWORDToGain(word);
}

void cDigitalAttenuator::ParameterChanged(UWORD parameter)
{
    if (parameter != 0)
        return;
    mRunningTrim = UWORDToGain(GetTrim());
    if (mDriver)
        mDriver->NewAttenuation();
}

cDigitalAttenuatorDriver::cDigitalAttenuatorDriver(char const* name, cNonVolatileStorageManager& storage,
                                                   cFPGAAudioProc* processor, UWORD address, bool reset)
    : mProcessor(processor), mAddress(address)
{
    mAttenuator = new cDigitalAttenuator(name, this, storage, reset);
    mAudioObject = mAttenuator;
}

cDigitalAttenuatorDriver::~cDigitalAttenuatorDriver()
{
    mAttenuator = nullptr;
    DestroyAudioObject();
}

void cDigitalAttenuatorDriver::MIDITrim(UWORD word)
{
    if (mAttenuator)
        mAttenuator->MIDITrim(word);
}

void cDigitalAttenuatorDriver::Reset()
{
    if (!mAttenuator)
        return;
    mAttenuator->SetParameterWord(3, 0, false);
    mAttenuator->LoadDefaults();
}

void cDigitalAttenuatorDriver::SetRecallFilter(bool protect)
{
    if (mAttenuator)
        mAttenuator->SetRecallFilter(protect);
}

UWORD cDigitalAttenuatorDriver::GetTrim() const
{
    return mAttenuator ? mAttenuator->GetTrim() : UWORD(0x8000);
}
