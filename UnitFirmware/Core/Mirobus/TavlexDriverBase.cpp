#include "UnitFirmware/Core/Mirobus/TavlexDriverBase.h"

#include "UnitFirmware/Core/Expanders/TavlexLinkFrames.h"
#include "UnitFirmware/Core/SPIMasterBase.h"
#include "UnitFirmware/Core/StandInNetObject.h"

#include "Common/Qt/NonVolatileStorageManager.h"

cTavlexDriverBase::cTavlexDriverBase(cSPIMasterBase* spi, ULONG chipSelect, char const* statusName,
                                     cNonVolatileStorageManager& storage)
    : mSPI(spi), mChipSelect(chipSelect)
{
    mStatus = new cStandInNetObject(statusName, STATUS_PARAMETERS, true, STANDIN_BYTE);
    mStatus->SetParameterKind(20, STANDIN_BLOCK, 5);
    for (UWORD slot = 0; slot < 10; ++slot)
        mStatus->SetParameterKind(static_cast<UWORD>(21 + slot), STANDIN_BLOCK, 31);
    mStatus->BindParameters({{0, 0, 0, STANDIN_BYTE, 0, 20, 1}});
    mStatus->AllocateGroup(storage, START_SENTINEL, {20}, END_SENTINEL, statusName);
}

cTavlexDriverBase::~cTavlexDriverBase()
{
    delete mStatus;
    mStatus = nullptr;
}

sMicPreLookup cTavlexDriverBase::GetMicPreLookup(int deviceKind, SWORD gain, bool onInputCardType7)
{
    return ::GetMicPreLookup(deviceKind, gain, onInputCardType7);
}

void cTavlexDriverBase::SetAnalogueInputRecallFilter(UWORD input, bool protect)
{
    (void)input;
    (void)protect;
}

void cTavlexDriverBase::SetDigitalInputRecallFilter(UWORD input, bool protect)
{
    (void)input;
    (void)protect;
}

void cTavlexDriverBase::MIDISetGain(UWORD input, SWORD gain)
{
    (void)input;
    (void)gain;
}

void cTavlexDriverBase::MIDISetPad(UWORD input, bool on)
{
    (void)input;
    (void)on;
}

void cTavlexDriverBase::MIDISetPhPwr(UWORD input, bool on)
{
    (void)input;
    (void)on;
}

UWORD cTavlexDriverBase::MIDIGetGain(UWORD input) const
{
    (void)input;
    return 32769;
}

bool cTavlexDriverBase::MIDIGetPad(UWORD input) const
{
    (void)input;
    return false;
}

bool cTavlexDriverBase::MIDIGetPhantomPower(UWORD input) const
{
    (void)input;
    return false;
}

bool cTavlexDriverBase::SendTavlexMessage(cTavlexDeviceManager::sTavlexMessage const& message)
{
    return mSPI != nullptr &&
           cTavlexLinkFrames::SendMessage(*mSPI, eSPIChipSelect(mChipSelect), mTransmitWindow, message);
}

UBYTE cTavlexDriverBase::CheckForNewMessage()
{
    return mSPI ? cTavlexLinkFrames::CheckForNewMessage(*mSPI, eSPIChipSelect(mChipSelect), mReceiveWindow) : 0;
}

UBYTE cTavlexDriverBase::RecoveryRead()
{
    return mSPI ? cTavlexLinkFrames::RecoveryRead(*mSPI, eSPIChipSelect(mChipSelect), mReceiveWindow) : 0;
}

bool cTavlexDriverBase::ReadTavlexMessage(UBYTE waiting, UBYTE out[cTavlexDeviceManager::WIRE_BYTES])
{
    return mSPI != nullptr &&
           cTavlexLinkFrames::ReadMessage(*mSPI, eSPIChipSelect(mChipSelect), mReceiveWindow, waiting, out);
}
