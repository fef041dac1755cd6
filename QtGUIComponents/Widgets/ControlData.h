#pragma once
// The construction data of an on-screen control that can be attached to an external hardware
// control: the external-control manager it asks (none: the control is never attached), and the
// flags a continuous control is built with.
#include <QFlags>

class cExternalControllerManagerBase;

class cControlData
{
public:
    enum ControlFlags
    {
        // A touch toggles the attachment to the external control surface.
        EXTERNALLY_CONTROLLABLE = 1,
        // Without EXTERNALLY_CONTROLLABLE: the control shows itself attached while dragged.
        DISPLAY_CONNECTED_WHEN_TOUCHED = 2,
    };
    typedef QFlags<ControlFlags> ControlFlagSet;

    cControlData() = default;
    explicit cControlData(cExternalControllerManagerBase* manager) : mExternalControllerManager(manager) {}

    cExternalControllerManagerBase* GetExternalControllerManager() const { return mExternalControllerManager; }

protected:
    cExternalControllerManagerBase* mExternalControllerManager = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(cControlData::ControlFlagSet)
