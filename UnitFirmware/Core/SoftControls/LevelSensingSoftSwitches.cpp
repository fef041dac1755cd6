#include "UnitFirmware/Core/SoftControls/LevelSensingSoftSwitches.h"

#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"

#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"

namespace {
cSoftControlBank::sLayout const kLayout = {
    cLevelSensingSoftSwitches::CHANNELS,
    cLevelSensingSoftSwitches::SENTINEL_BEGINNING,
    cLevelSensingSoftSwitches::SENTINEL_END,
    "Level Sensing Mgr Soft Switch Press %02d - Type = %02d",
    "Level Sensing Mgr Soft Switch Release %02d - Type = %02d",
    "Level Sensing Mgr Soft LED %02d - Type = %02d",
    cLevelSensingSoftSwitches::LED_STATE_PARAMETER - PARAMETER_BASE,
    false,
    &cLevelSensingSoftSwitches::DefaultLEDRecord,
};

// The post-PEQ meter of an input channel.
constexpr SLONG INPUT_POST_PEQ_METER = 2;
constexpr SWORD DEFAULT_ON_LEVEL = -18 * 256;
constexpr SWORD DEFAULT_OFF_LEVEL = -30 * 256;
constexpr UWORD DEFAULT_HOLD = 50;
} // namespace

cSoftControlSetting cLevelSensingSoftSwitches::DefaultLEDRecord(int channel)
{
    cSoftControlSetting::sLevelSensingData data{};
    data.mMeterType = INPUT_POST_PEQ_METER;
    data.mChannel = UBYTE(channel);
    data.mOnThreshold = DEFAULT_ON_LEVEL;
    data.mOffThreshold = DEFAULT_OFF_LEVEL;
    data.mHold = DEFAULT_HOLD;
    cSoftControlSetting setting;
    setting.SetLevelSensing(data);
    return setting;
}

cLevelSensingSoftSwitches::cLevelSensingSoftSwitches(char const* name, cNonVolatileStorageManager& storage,
                                                     cMixerConfigurationBase& mixerConfiguration)
    : cSoftControlBankObject(name, NUMBER_OF_PARAMETERS, kLayout, storage, mixerConfiguration)
{
    for (bool& safe : mSafe)
        safe = true;
    CreateControls();
}

cLevelSensingSoftSwitches::~cLevelSensingSoftSwitches()
{
    Unregister();
}

void cLevelSensingSoftSwitches::SetPresetFilters(bool const* flags)
{
    if (flags == nullptr)
        return;
    for (int c = 0; c < CHANNELS; ++c)
        mSafe[c] = flags[c];
}

void cLevelSensingSoftSwitches::EntrypointMessage(cTWNetMessage& message)
{
    if (TakeStoreMessage(message))
        return;
    UWORD const method = message.mMethod;
    if (method >= PRESS_SETTING_PARAMETER && method < LED_STATE_PARAMETER) {
        cSoftControlSetting setting;
        if (!mBank.ReadRecord(message, setting))
            return;
        int const k = method - PRESS_SETTING_PARAMETER;
        mBank.SetRecord(cSoftControlBank::eKind(k / CHANNELS), k % CHANNELS, setting);
        InformOtherObjects(message);
        return;
    }
    if (method >= LED_STATE_PARAMETER && method < LED_STATE_PARAMETER + CHANNELS) {
        if (!message.HasBytes(0, 1)) {
            TRACE_ERR("%s: LED state without data dropped", GetName());
            return;
        }
        // Any LED family may stand for the switch: a lit LED of any colour is a pressed key.
        // Only a change presses or releases: LEDs that repeat their value (a scene LED on
        // every recall) would otherwise drive a key whose action feeds back to them for ever.
        int const slot = method - LED_STATE_PARAMETER;
        bool const lit = message.GetDataBufferUBYTE(0) != RGB_LED_OFF;
        if (mBank.TakeLEDState(slot, lit)) {
            if (TooManyChanges(slot))
                mBank.TakeLEDState(slot, !lit);   // not taken: the next change is judged against the last taken
            else
                mBank.SwitchStateChanged(slot, lit);
        }
        InformOtherObjects(message);
        return;
    }
    cNetObject::EntrypointMessage(message);
}

bool cLevelSensingSoftSwitches::TooManyChanges(int slot)
{
    // A key whose action moves its own LED (a mute key showing that mute, pressed on and off
    // by the LED) would switch for ever within one round of messages; a signal moves an LED
    // once per meter update. Past a few changes in one tick round the key is left alone.
    uint64_t const round = gRegistryRouter ? gRegistryRouter->GetRound() : 0;
    if (mChangeRound[slot] != round) {
        mChangeRound[slot] = round;
        mChangesInRound[slot] = 0;
    }
    if (++mChangesInRound[slot] <= MAX_CHANGES_PER_ROUND)
        return false;
    if (mChangesInRound[slot] == MAX_CHANGES_PER_ROUND + 1)
        TRACE_ERR("%s: channel %d's LED changes faster than its keys can follow; changes left until the next tick",
                  GetName(), slot + 1);
    return true;
}

void cLevelSensingSoftSwitches::SetStatus(cTWNetMessage const& message, bool fromSetCurrentStore)
{
    mBank.SetStatus(
        message, fromSetCurrentStore, [this](cSoftControlBank::eKind, int slot) { return mSafe[slot]; },
        [](cSoftControlBank::eKind kind, int slot) { return UWORD(PRESS_SETTING_PARAMETER + kind * CHANNELS + slot); });
}

void cLevelSensingSoftSwitches::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                                UWORD sourceMethod)
{
    if (sourceMethod >= PRESS_SETTING_PARAMETER && sourceMethod < LED_STATE_PARAMETER) {
        int const k = sourceMethod - PRESS_SETTING_PARAMETER;
        mBank.SendRecord(cSoftControlBank::eKind(k / CHANNELS), k % CHANNELS, connectionId, handle, destinationMethod);
        return;
    }
    cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
}
