#include "UnitFirmware/Core/Mixing/MixerConfigurationNonVolatile.h"

#include "UnitFirmware/Core/StoredCellWords.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

cMixerConfigurationNonVolatile::cMixerConfigurationNonVolatile(cNonVolatileStorageManager& storage,
                                                               cMixerConfigurationOwner* owner, UBYTE maxInputs,
                                                               UBYTE maxMixes, UBYTE defaultZones)
    : cMixerConfigurationBase(maxInputs, maxMixes),
      cNetObject(MIXER_CONFIGURATION_OBJECT_NAME, NUMBER_OF_PARAMETERS),
      mOwner(owner),
      mDefaultZones(defaultZones),
      mOutgoing(static_cast<UWORD>(maxMixes + maxMixes / 2 + 2))
{
    UBYTE* start = storage.AllocateBBSRAM(2);
    UBYTE* zones = storage.AllocateBBSRAM(1);
    UBYTE* inputPairs = storage.AllocateBBSRAM(maxInputs / 2);
    UBYTE* zonePairs = storage.AllocateBBSRAM(maxMixes / 2);
    UBYTE* ways = storage.AllocateBBSRAM(maxMixes);
    UBYTE* end = storage.AllocateBBSRAM(2);
    bool const stored = start && zones && (inputPairs || maxInputs / 2 == 0) && (zonePairs || maxMixes / 2 == 0) &&
                        (ways || maxMixes == 0) && end;
    if (!stored) {
        TRACE_ERR("No non-volatile storage for the mixer configuration; it is not kept");
        mFallback = QByteArray(5 + maxInputs / 2 + maxMixes / 2 + maxMixes, '\0');
        UBYTE* memory = reinterpret_cast<UBYTE*>(mFallback.data());
        start = memory;
        zones = memory + 2;
        inputPairs = zones + 1;
        zonePairs = inputPairs + maxInputs / 2;
        ways = zonePairs + maxMixes / 2;
        end = memory + 3;   // never read as a sentinel without a store
    }
    mNumberOfZones = zones;
    mInputStereoPairs = inputPairs;
    mZoneStereoPairs = zonePairs;
    mXOverWays = ways;
    if (stored) {
        mSentinelsCorrect = storage.AreSentinelsCorrect(reinterpret_cast<UWORD*>(start), START_SENTINEL,
                                                        reinterpret_cast<UWORD*>(end), END_SENTINEL,
                                                        MIXER_CONFIGURATION_OBJECT_NAME);
    }
    if (!mSentinelsCorrect) {
        Reset(mDefaultZones);
        if (stored) {
            WriteCellWord(start, START_SENTINEL);
            WriteCellWord(end, END_SENTINEL);
        }
    } else if (!IsConfigValid()) {
        TRACE_ERR("Invalid Mixer Config!");
        Reset(mDefaultZones);
    }
}

cMixerConfigurationNonVolatile::~cMixerConfigurationNonVolatile()
{
    Unregister();
    // The cells belong to the store.
    mNumberOfZones = nullptr;
    mInputStereoPairs = nullptr;
    mZoneStereoPairs = nullptr;
    mXOverWays = nullptr;
}

void cMixerConfigurationNonVolatile::Reset(UBYTE zones)
{
    SetNumberOfZones(zones);
    for (int k = 0; k < NumberOfInputPairs(); ++k)
        SetInputStereoPair(k, false);
    for (int k = 0; k < NumberOfZonePairs(); ++k)
        SetZoneStereoPair(k, false);
    for (int z = 0; z < GetMaxMixes(); ++z)
        SetXOverWays(z, 0);
}

void cMixerConfigurationNonVolatile::InformOfNewNumberOfZonesZoneStereoPairsAndXOverWays(bool flag)
{
    WriteZonesMessage(mOutgoing, flag);
    mOutgoing.mConnectionId = INVALID_CONNECTION_ID;
    mOutgoing.mDestination = INVALID_HANDLE;
    mOutgoing.mSource = GetHandle();
    mOutgoing.mMethod = MIXER_CONFIGURATION_ZONES_METHOD;
    InformOtherObjects(mOutgoing);
}

void cMixerConfigurationNonVolatile::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case MIXER_CONFIGURATION_ZONES_METHOD:
        SetNumberOfZonesZoneStereoPairsAndXOverWays(message);
        return;
    case MIXER_CONFIGURATION_INPUTS_METHOD:
        SetInputStereoPairs(message);
        return;
    default:
        cNetObject::EntrypointMessage(message);
    }
}

void cMixerConfigurationNonVolatile::SetNumberOfZonesZoneStereoPairsAndXOverWays(cTWNetMessage& message)
{
    int const mixes = GetMaxMixes();
    int const pairs = NumberOfZonePairs();
    if (!message.HasBytes(0, 1 + mixes + pairs + 1)) {
        TRACE_ERR("Mixer Configuration: zone message too short, Length = %d", message.GetLength());
        return;
    }
    bool sizeChanged = false;
    mPendingZones = message.GetDataBufferUBYTE(0);
    if (mPendingZones != GetNumberOfZones())
        sizeChanged = true;
    for (int z = 0; z < mixes && z < 64; ++z) {
        mPendingWays[z] = message.GetDataBufferUBYTE(1 + z);
        if (mPendingWays[z] != GetXOverWays(z))
            sizeChanged = true;
    }
    bool pairsChanged = false;
    for (int k = 0; k < pairs && k < 32; ++k) {
        mPendingZonePairs[k] = UBYTEToBool(message.GetDataBufferUBYTE(1 + mixes + k)) ? 1 : 0;
        if ((mPendingZonePairs[k] != 0) != IsZoneStereoPair(k))
            pairsChanged = true;
    }
    bool const commitNow = message.GetDataBufferUBYTE(1 + mixes + pairs) != 0;
    if (commitNow) {
        if (mOwner)
            mOwner->CurrentSettingsStored(true);
        else
            CurrentSettingsStored(true);
        return;
    }
    if (sizeChanged) {
        if (mOwner)
            mOwner->MixerConfigAboutToChange();
        return;
    }
    if (pairsChanged) {
        for (int k = 0; k < pairs && k < 32; ++k) {
            if ((mPendingZonePairs[k] != 0) == IsZoneStereoPair(k))
                continue;
            SetZoneStereoPair(k, mPendingZonePairs[k] != 0);
            if (mOwner)
                mOwner->ZoneStereoChanged(static_cast<UBYTE>(k));
        }
        if (mOwner)
            mOwner->StereosChanged();
    }
    InformOfNewNumberOfZonesZoneStereoPairsAndXOverWays(false);
}

void cMixerConfigurationNonVolatile::SetInputStereoPairs(cTWNetMessage& message)
{
    int const pairs = NumberOfInputPairs();
    if (pairs < 1)
        return;
    if (!message.HasBytes(0, pairs)) {
        TRACE_ERR("Mixer Configuration: input pair message too short, Length = %d", message.GetLength());
        return;
    }
    bool any = false;
    for (int k = 0; k < pairs; ++k) {
        bool const stereo = UBYTEToBool(message.GetDataBufferUBYTE(k));
        if (stereo == IsInputStereoPair(k))
            continue;
        SetInputStereoPair(k, stereo);
        any = true;
        if (mOwner)
            mOwner->InputStereoChanged(static_cast<UBYTE>(k));
    }
    if (any && mOwner)
        mOwner->StereosChanged();
    InformOtherObjects(message);
}

void cMixerConfigurationNonVolatile::CurrentSettingsStored(bool noRestore)
{
    SetNumberOfZones(mPendingZones);
    for (int z = 0; z < GetMaxMixes() && z < 64; ++z)
        SetXOverWays(z, mPendingWays[z]);
    for (int k = 0; k < NumberOfZonePairs() && k < 32; ++k)
        SetZoneStereoPair(k, mPendingZonePairs[k] != 0);
    if (!IsConfigValid()) {
        TRACE_ERR("Invalid Mixer Config!");
        Reset(GetMaxMixes());
    }
    if (mOwner)
        mOwner->MixerConfigChanged(noRestore);
    InformOfNewNumberOfZonesZoneStereoPairsAndXOverWays(true);
}

void cMixerConfigurationNonVolatile::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                                     UWORD sourceMethod)
{
    if (sourceMethod == MIXER_CONFIGURATION_ZONES_METHOD)
        WriteZonesMessage(mSystemMessage, false);
    else if (sourceMethod == MIXER_CONFIGURATION_INPUTS_METHOD)
        WriteInputsMessage(mSystemMessage);
    else {
        cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    mSystemMessage.mConnectionId = connectionId;
    mSystemMessage.mDestination = handle;
    mSystemMessage.mSource = GetHandle();
    mSystemMessage.mMethod = destinationMethod;
    SyscallSendMessage(mSystemMessage);
}
