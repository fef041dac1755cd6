// A remote controller's continuous control on the unit: links, rotary moves, screen content.
#include "UnitFirmware/Core/IPControllers/IPCtlrSoftCCSettingManager.h"

#include "Common/MixerConfiguration.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

#include <cstdio>
#include <cstring>

cIPCtlrSoftCCSettingManager::cIPCtlrSoftCCSettingManager(
    char const* name, cIPCtlrContinuousControllerSetting const& setting, char const* managerName,
    char const* namePrefix, cIPCtlrSoftCCSettingOwner& manager, UBYTE managerType, UBYTE slotNumber, UBYTE ccNumber,
    cIPCtlrLCDScreenManager* screen, cSarnelSceneHeaderGetter* sceneHeaderGetter,
    cMixerConfigurationBase& mixerConfiguration, bool secondRow)
    : cNetObject(name, NUMBER_OF_PARAMETERS, true, false), mSetting(setting), mManager(manager),
      mManagerType(managerType), mSlotNumber(slotNumber), mCCNumber(ccNumber), mScreen(screen),
      mSceneHeaderGetter(sceneHeaderGetter), mSecondRow(secondRow)
{
    snprintf(mManagerName, sizeof(mManagerName), "%s", managerName ? managerName : "");
    snprintf(mNamePrefix, sizeof(mNamePrefix), "%s", namePrefix ? namePrefix : "");
    (void)mixerConfiguration;
}

cIPCtlrSoftCCSettingManager::~cIPCtlrSoftCCSettingManager() { Unregister(); }

bool cIPCtlrSoftCCSettingManager::IsValid(cIPCtlrContinuousControllerSetting const&, cMixerConfigurationBase const&)
{
    return true;
}

void cIPCtlrSoftCCSettingManager::NewSetting(cIPCtlrContinuousControllerSetting const& setting,
                                             cMixerConfigurationBase&)
{
    mSetting = setting;
}

void cIPCtlrSoftCCSettingManager::ContinuousControllerValueChanged(UWORD) {}

void cIPCtlrSoftCCSettingManager::RotarySwitchStateChanged(bool pushed, bool) { mRotaryHeld = pushed; }

void cIPCtlrSoftCCSettingManager::FormatValue(UWORD, char* text, int size)
{
    if (size > 0)
        text[0] = 0;
}

void cIPCtlrSoftCCSettingManager::EntrypointMessage(cTWNetMessage& message) { cNetObject::EntrypointMessage(message); }

void cIPCtlrSoftCCSettingManager::ActionTick() {}

void cIPCtlrSoftCCSettingManager::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                                  UWORD sourceMethod)
{
    cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
}

void cIPCtlrSoftCCSettingManager::LinkFailedCallback(sParameterLinkingCommand*) {}
