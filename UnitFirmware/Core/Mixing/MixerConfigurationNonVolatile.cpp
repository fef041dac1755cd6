#include "UnitFirmware/Core/Mixing/MixerConfigurationNonVolatile.h"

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
      mCells(&storage, START_SENTINEL, END_SENTINEL, MIXER_CONFIGURATION_OBJECT_NAME),
      mOutgoing(static_cast<UWORD>(maxMixes + maxMixes / 2 + 2))
{
    // The base class reads and writes its fields in these cells.
    mNumberOfZones = mCells.Take(1);
    mInputStereoPairs = mCells.Take(maxInputs / 2);
    mZoneStereoPairs = mCells.Take(maxMixes / 2);
    mXOverWays = mCells.Take(maxMixes);
    if (!mCells.Close()) {
        Reset(mDefaultZones);
        mCells.Seal();
    } else if (!IsConfigValid()) {
        TRACE_ERR("Invalid Mixer Config!");
        Reset(mDefaultZones);
    }
    PendingFromStored();
}

cMixerConfigurationNonVolatile::~cMixerConfigurationNonVolatile()
{
    Unregister();
    // A layout change still waiting for the settings to be saved when the unit goes down was
    // taken all the same: it is stored, and the next start builds it.
    if (mLayoutChangeWaits) {
        StorePending();
        if (!IsConfigValid()) {
            TRACE_ERR("Invalid Mixer Config!");
            Reset(GetMaxMixes());
        }
    }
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

void cMixerConfigurationNonVolatile::PendingFromStored()
{
    // A commit with no zone message before it then keeps the configuration as it is.
    mPendingZones = GetNumberOfZones();
    for (int z = 0; z < MAX_MIXES; ++z)
        mPendingWays[z] = GetXOverWays(z);
    for (int k = 0; k < MAX_MIXES / 2; ++k)
        mPendingZonePairs[k] = IsZoneStereoPair(k) ? 1 : 0;
}

void cMixerConfigurationNonVolatile::InformOfNewNumberOfZonesZoneStereoPairsAndXOverWays(bool flag)
{
    WriteZonesMessage(mOutgoing, flag);
    InformLinked(MIXER_CONFIGURATION_ZONES_METHOD);
}

void cMixerConfigurationNonVolatile::InformOfNewInputStereoPairs()
{
    WriteInputsMessage(mOutgoing);
    InformLinked(MIXER_CONFIGURATION_INPUTS_METHOD);
}

void cMixerConfigurationNonVolatile::InformLinked(UWORD method)
{
    // No subscriber has connection 0xFFFF, so every one of them is told.
    mOutgoing.mConnectionId = INVALID_CONNECTION_ID;
    mOutgoing.mDestination = INVALID_HANDLE;
    mOutgoing.mSource = GetHandle();
    mOutgoing.mMethod = method;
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
    // With fewer than two mixes there are no pair flags and the flag follows the ways.
    if (!message.HasBytes(0, 1 + mixes + pairs + 1)) {
        TRACE_ERR("Mixer Configuration: zone message too short, Length = %d", message.GetLength());
        return;
    }
    mPendingZones = message.GetDataBufferUBYTE(0);
    for (int z = 0; z < mixes && z < MAX_MIXES; ++z)
        mPendingWays[z] = message.GetDataBufferUBYTE(1 + z);
    bool pairsChanged = false;
    for (int k = 0; k < pairs && k < MAX_MIXES / 2; ++k) {
        mPendingZonePairs[k] = UBYTEToBool(message.GetDataBufferUBYTE(1 + mixes + k)) ? 1 : 0;
        if ((mPendingZonePairs[k] != 0) != IsZoneStereoPair(k))
            pairsChanged = true;
        // The zones of a stereo pair share one crossover: the right zone's ways are the left
        // zone's. The zone processing is built and linked that way, so ways of their own for
        // the right zone would name crossover channels that are never made.
        if (mPendingZonePairs[k] != 0 && 2 * k + 1 < MAX_MIXES)
            mPendingWays[2 * k + 1] = mPendingWays[2 * k];
    }
    bool sizeChanged = mPendingZones != GetNumberOfZones();
    for (int z = 0; z < mixes && z < MAX_MIXES; ++z)
        sizeChanged = sizeChanged || mPendingWays[z] != GetXOverWays(z);
    bool const commitNow = UBYTEToBool(message.GetDataBufferUBYTE(1 + mixes + pairs));
    if (commitNow) {
        if (mOwner)
            mOwner->CurrentSettingsStored(true);
        else
            CurrentSettingsStored(true);
        return;
    }
    if (sizeChanged) {
        // The owner has the settings saved and then commits (CurrentSettingsStored(false)).
        mLayoutChangeWaits = true;
        if (mOwner)
            mOwner->MixerConfigAboutToChange();
        return;
    }
    if (pairsChanged) {
        for (int k = 0; k < pairs && k < MAX_MIXES / 2; ++k) {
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
    if (!message.HasBytes(0, pairs)) {
        // Refused, and passed on unchanged like any refused parameter message.
        TRACE_ERR("Mixer Configuration: input pair message too short, Length = %d", message.GetLength());
        InformOtherObjects(message);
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

void cMixerConfigurationNonVolatile::StorePending()
{
    SetNumberOfZones(mPendingZones);
    for (int z = 0; z < GetMaxMixes() && z < MAX_MIXES; ++z)
        SetXOverWays(z, mPendingWays[z]);
    for (int k = 0; k < NumberOfZonePairs() && k < MAX_MIXES / 2; ++k)
        SetZoneStereoPair(k, mPendingZonePairs[k] != 0);
}

void cMixerConfigurationNonVolatile::CurrentSettingsStored(bool noRestore)
{
    mLayoutChangeWaits = false;
    StorePending();
    if (!IsConfigValid()) {
        TRACE_ERR("Invalid Mixer Config!");
        // The fallback also splits the input pairs: the input side is told pair by pair, as
        // for an input pair message, so that it is not left built for pairs that are gone.
        bool wasStereo[MAX_INPUTS / 2] = {};
        bool inputsChanged = false;
        for (int k = 0; k < NumberOfInputPairs() && k < MAX_INPUTS / 2; ++k) {
            wasStereo[k] = IsInputStereoPair(k);
            inputsChanged = inputsChanged || wasStereo[k];
        }
        Reset(GetMaxMixes());
        for (int k = 0; k < NumberOfInputPairs() && k < MAX_INPUTS / 2; ++k)
            if (wasStereo[k] && mOwner)
                mOwner->InputStereoChanged(static_cast<UBYTE>(k));
        if (inputsChanged) {
            if (mOwner)
                mOwner->StereosChanged();
            InformOfNewInputStereoPairs();
        }
    }
    PendingFromStored();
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
