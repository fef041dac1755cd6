// The slot mirror's setting editors: one press, release and lamp editor for the selected key
// (made afresh per key), one continuous-control editor for the mirror's lifetime.
#include "SystemManager/IPController/IPCUnitManager.h"

#include "TWNet/Core/Trace.h"

using namespace nSystemManagerControllers;

cIPCContinuousControlSettingBackend* cIPCUnitManager::continuousControlSettingBeingConfigured() const
{
    return mCCEditorActive ? mCCEditor : nullptr;
}

void cIPCUnitManager::CreateContinuousEditor()
{
}

void cIPCUnitManager::DeleteSwitchEditors(bool)
{
    mPressEditor = mReleaseEditor = mLEDEditor = nullptr;
}

void cIPCUnitManager::DeleteEditors(bool now)
{
    DeleteSwitchEditors(now);
    mCCEditor = nullptr;
    mCCEditorActive = false;
}

void cIPCUnitManager::RefillSwitchEditors()
{
}

void cIPCUnitManager::RefillContinuousEditor()
{
}

void cIPCUnitManager::setSoftControlBeingConfigured(int SwitchIndex, int Position)
{
    mSelectedSwitch = SwitchIndex == -1 && Position == -1 ? -1 : SwitchNumber(SwitchIndex, Position);
    mSelectedCC = -1;
    mCCEditorActive = false;
    DeleteSwitchEditors(false);
    if (SwitchIndex == -1 && Position == -1)
        return;
    emit softControlSettingBeingConfiguredPressChanged();
    emit softControlSettingBeingConfiguredReleaseChanged();
    emit softControlSettingBeingConfiguredLEDChanged();
}

void cIPCUnitManager::setContinuousControlBeingConfigured(int StripIndex, int Position)
{
    mSelectedCC = StripIndex == -1 && Position == -1 ? -1 : CCNumber(StripIndex, Position);
    mSelectedSwitch = -1;
    if (StripIndex == -1 && Position == -1)
        return;
    emit continuousControlSettingBeingConfiguredChanged();
}

void cIPCUnitManager::disableControlBeingConfigured()
{
    mCCEditorActive = false;
    mSelectedSwitch = -1;
    emit softControlSettingBeingConfiguredPressChanged();
    emit softControlSettingBeingConfiguredReleaseChanged();
    emit softControlSettingBeingConfiguredLEDChanged();
    emit continuousControlSettingBeingConfiguredChanged();
}

void cIPCUnitManager::ApplySoftControlSettingBeingConfigured(cIPCSoftControlSettingBackend*)
{
}

void cIPCUnitManager::ApplyContinuousControlSettingBeingConfigured()
{
}
