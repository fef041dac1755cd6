#pragma once
// Base of every soft key: a network object that the surface owning the key tells about its
// key going down and up, and that acts through parameter links of its own. The activation
// state says on which of the two the key acts (true: the press, false: the release).
#include "TWNet/Core/NetObject.h"

struct sParameterLinkingCommand;

class cSoftSwitchControl : public cNetObject
{
public:
    cSoftSwitchControl(char const* name, UWORD numberOfParameters, bool activationState, bool scan);
    ~cSoftSwitchControl() override;

    // The owner calls it with true when the key goes down and false when it comes up.
    virtual void SwitchStateChanged(bool state);
    virtual void UpSwitchStateChanged(bool state);
    virtual void DownSwitchStateChanged(bool state);
    // True gives the front-panel screen back.
    virtual bool SelSwitchStateChanged(bool state);
    // Asked to take (true) or give up the front-panel screen; true when it took it.
    virtual bool ScreenControl(bool take);
    virtual void NewSceneHeader(UWORD scene);

    bool GetActivationState() const { return mActivationState; }

    // Given with every link a soft control queues: a link whose far object is missing leaves
    // the control doing nothing, which the system builder has already reported.
    static void LinkFailedCallback(sParameterLinkingCommand* command);
    static constexpr UWORD VALUE_METHOD = PARAMETER_BASE;

protected:
    // Sends message as this key's parameter 0x1000 to everything linked to it.
    void InformOwnValue(cTWNetMessage& message);

    bool mActivationState;
};
