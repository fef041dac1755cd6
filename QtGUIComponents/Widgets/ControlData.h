#pragma once
// The construction data of an on-screen control that can be attached to an external hardware
// control: the external-control manager it asks (none: the control is never attached).
class cExternalControllerManagerBase;

class cControlData
{
public:
    cControlData() = default;
    explicit cControlData(cExternalControllerManagerBase* manager) : mExternalControllerManager(manager) {}

    cExternalControllerManagerBase* GetExternalControllerManager() const { return mExternalControllerManager; }

protected:
    cExternalControllerManagerBase* mExternalControllerManager = nullptr;
};
