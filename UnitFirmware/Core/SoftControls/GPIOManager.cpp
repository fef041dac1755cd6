/*
 * Routes messages between the GPI and GPO objects and a bank of soft controls. Input states drive
 * the bank's switches, LED values pass through to the linked outputs, and setting records replace
 * single controls. Parameter numbers select the kind and slot throughout, so the handlers, the
 * links and the status callbacks must agree on the same numbering. The recall-safe flags are read
 * only when a status is applied.
 */
#include "UnitFirmware/Core/SoftControls/GPIOManager.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <cstdio>

namespace {
// The LED values are given as an offset from PARAMETER_BASE, here 4098 - 4096 = 2.
cSoftControlBank::sLayout const kLayout = {
    cGPIOManager::CHANNELS,
    cGPIOManager::SENTINEL_BEGINNING,
    cGPIOManager::SENTINEL_END,
    "GPIO Mgr Soft Switch Press %02d - Type = %02d",
    "GPIO Mgr Soft Switch Release %02d - Type = %02d",
    "GPIO Mgr Soft LED %02d - Type = %02d",
    cGPIOManager::LED_VALUE_PARAMETER - PARAMETER_BASE,
    true,
    nullptr,
};
} // namespace

cGPIOManager::cGPIOManager(char const* name, cNonVolatileStorageManager& storage,
                           cMixerConfigurationBase& mixerConfiguration)
    : cSoftControlBankObject(name, NUMBER_OF_PARAMETERS, kLayout, storage, mixerConfiguration)
{
    QueueLinks();
    CreateControls();
}

cGPIOManager::~cGPIOManager()
{
    Unregister();
}

void cGPIOManager::QueueLinks()
{
    // Without a system builder there is nowhere to queue links, so the object is left unlinked.
    if (!gSystemBuilder)
        return;
    char name[16];
    // Inputs feed this object: "GPI 02" is linked to parameter 4096 + 1 = 4097.
    for (int i = 0; i < CHANNELS; ++i) {
        std::snprintf(name, sizeof name, "GPI %02d", i + 1);
        sParameterLinkingCommand link(name, PARAMETER_BASE, GetName(), UWORD(GPI_STATE_PARAMETER + i), false);
        gSystemBuilder->AddLinkCommandToList(link, false);
    }
    // Outputs run the other way, with this object as the source: parameter 4099 is linked to "GPO
    // 02".
    for (int i = 0; i < CHANNELS; ++i) {
        std::snprintf(name, sizeof name, "GPO %02d", i + 1);
        sParameterLinkingCommand link(GetName(), UWORD(LED_VALUE_PARAMETER + i), name, PARAMETER_BASE, false);
        gSystemBuilder->AddLinkCommandToList(link, false);
    }
}

void cGPIOManager::SetSceneFilters(bool const* switchFlags, bool const* ledFlags)
{
    for (int i = 0; i < CHANNELS; ++i) {
        // A null array leaves that group's flags unchanged, so either group can be set alone.
        if (switchFlags)
            mSwitchSafe[i] = switchFlags[i];
        if (ledFlags)
            mLEDSafe[i] = ledFlags[i];
    }
}

void cGPIOManager::EntrypointMessage(cTWNetMessage& message)
{
    // Store messages are offered to the base class first; the parameter ranges below see only what
    // it did not take.
    if (TakeStoreMessage(message))
        return;
    UWORD const method = message.mMethod;
    if (method == GPI_STATE_PARAMETER || method == GPI_STATE_PARAMETER + 1) {
        if (!message.HasBytes(0, 1)) {
            TRACE_ERR("%s: input state without data dropped", GetName());
            return;
        }
        mBank.SwitchStateChanged(method - GPI_STATE_PARAMETER, UBYTEToBool(message.GetDataBufferUBYTE(0)));
        InformOtherObjects(message);
        return;
    }
    if (method == LED_VALUE_PARAMETER || method == LED_VALUE_PARAMETER + 1) {
        InformOtherObjects(message);
        return;
    }
    // Covers 4100 to 4105. The tests below split it in ascending order: under 4102 is press, under
    // 4104 is release, the rest LED, so 4103 is the release record of slot 1.
    if (method >= PRESS_SETTING_PARAMETER && method < LED_SETTING_PARAMETER + CHANNELS) {
        cSoftControlSetting setting;
        // An unreadable record is neither applied nor passed on to linked objects.
        if (!mBank.ReadRecord(message, setting))
            return;
        if (method < RELEASE_SETTING_PARAMETER)
            NewSoftSwitchPressSetting(method - PRESS_SETTING_PARAMETER, setting);
        else if (method < LED_SETTING_PARAMETER)
            NewSoftSwitchReleaseSetting(method - RELEASE_SETTING_PARAMETER, setting);
        else
            NewSoftLEDSetting(method - LED_SETTING_PARAMETER, setting);
        InformOtherObjects(message);
        return;
    }
    cNetObject::EntrypointMessage(message);
}

void cGPIOManager::SetStatus(cTWNetMessage const& message, bool fromSetCurrentStore)
{
    // The bank does the unpacking and asks back through two callbacks: whether a slot is
    // recall-safe, and which parameter number its record has. Press and release of one input share
    // a flag, while LEDs have their own. Release slot 1, for example, maps to 4102 + 1 = 4103.
    mBank.SetStatus(
        message, fromSetCurrentStore,
        [this](cSoftControlBank::eKind kind, int slot) {
            return kind == cSoftControlBank::LED ? mLEDSafe[slot] : mSwitchSafe[slot];
        },
        [](cSoftControlBank::eKind kind, int slot) {
            UWORD const base = kind == cSoftControlBank::PRESS     ? PRESS_SETTING_PARAMETER
                               : kind == cSoftControlBank::RELEASE ? RELEASE_SETTING_PARAMETER
                                                                   : LED_SETTING_PARAMETER;
            return UWORD(base + slot);
        });
}

void cGPIOManager::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    if (sourceMethod == LED_VALUE_PARAMETER || sourceMethod == LED_VALUE_PARAMETER + 1) {
        // The outputs are on or off: any colour lights them.
        cTWNetMessage reply(1);
        reply.SetDataBufferUBYTE(mBank.CurrentLEDValue(sourceMethod - LED_VALUE_PARAMETER) != 0 ? 1 : 0, 0);
        reply.mConnectionId = connectionId;
        reply.mDestination = handle;
        reply.mSource = GetHandle();
        reply.mMethod = destinationMethod;
        SyscallSendMessage(reply);
        return;
    }
    if (sourceMethod >= PRESS_SETTING_PARAMETER && sourceMethod < LED_SETTING_PARAMETER + CHANNELS) {
        // Splits the parameter into kind and slot: 4103 gives k = 3, so kind 3 / 2 = 1 and slot 3
        // % 2 = 1. The cast relies on the kinds being numbered in the same order as the parameter
        // groups.
        int const k = sourceMethod - PRESS_SETTING_PARAMETER;
        mBank.SendRecord(cSoftControlBank::eKind(k / CHANNELS), k % CHANNELS, connectionId, handle, destinationMethod);
        return;
    }
    cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
}
