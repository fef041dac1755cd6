#pragma once
// A byte value (on/off, a selection) with an optional signed step, as a driver and its
// network object. Parameters: 0x1000 value (UBYTE), 0x1001 delta (SWORD, handed to the
// driver only).
#include "AudioDriver.h"
#include "NetObject.h"

class cSwitchObject;

class cSwitchBaseDriver : public cAudioDriver
{
public:
    static constexpr UWORD VALUE_PARAMETER = 0x1000;
    static constexpr UWORD DELTA_PARAMETER = 0x1001;

    // With a name, creates the network object; scan puts it on the tick list, so that it
    // reports changes of ReadSwitch.
    cSwitchBaseDriver(char const* name, bool scan);
    ~cSwitchBaseDriver() override;

    // (path, method) -> own value parameter.
    virtual void Link(char const* path, UWORD method, UBYTE remove, UBYTE sync, bool bidirect);
    // Own value parameter -> (path, method).
    virtual void ReverseLink(char const* path, UWORD method, UBYTE remove, UBYTE sync, bool bidirect);
    virtual UBYTE ReadSwitch() = 0;
    virtual void WriteSwitch(UBYTE value) = 0;
    // Applies a step; the base does nothing.
    virtual void WriteSwitchDelta(SWORD delta);
    // 0 (the base): a scanned switch is polled every round. A driver whose value changes
    // only when it is told (and which then asks for a poll with TickObjectSoon) answers how
    // many rounds it can wait for its next poll at most; its switch is then ticked on demand.
    virtual u32 RoundsUntilPoll() const { return 0; }

    cSwitchObject* GetSwitchObject() const;
};

class cSwitchObject : public cNetObject
{
public:
    cSwitchObject(char const* name, cSwitchBaseDriver* driver, bool scan);
    ~cSwitchObject() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    // Writes the value to the driver and stores it, informing nobody.
    void SetValue(UBYTE value);
    UBYTE GetLastValue() const { return mLastValue; }

private:
    void Poll();

    cSwitchBaseDriver* mDriver;
    bool mOnDemand;
    UBYTE mLastValue = 0;
    bool mFirstPoll = true;
    cTWNetMessage mOwnValueMessage;
};
