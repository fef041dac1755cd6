#pragma once
// The soft switch of an IP Control key: on its activation state it sends the key's custom IP
// message, each send on a thread of its own, at most five at a time.
#include "UnitFirmware/Core/SoftControls/IPMessageSender.h"
#include "UnitFirmware/Core/SoftControls/SoftSwitchControl.h"

#include "Common/SoftControlSetting.h"

class cCustomIPMessageSoftSwitch : public cSoftSwitchControl
{
public:
    static constexpr int MAX_SENDERS = 5;

    cCustomIPMessageSoftSwitch(char const* name, bool activationState, sCustomIPMessage const& message);
    ~cCustomIPMessageSoftSwitch() override;

    void SwitchStateChanged(bool state) override;

    sCustomIPMessage const& GetMessage() const { return mMessage; }
    int NumberOfSenders() const { return mSenders.Count(); }
    void WaitForSenders() { mSenders.WaitForAll(); }

private:
    sCustomIPMessage mMessage;
    tIPMessageSenderSlots<cIPMessageSender, MAX_SENDERS> mSenders;
};
