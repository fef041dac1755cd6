#pragma once
// "Port B Socket Type": the socket type of each of the option-card slot's 128 inputs, as the
// application shows the slot's input types. The Dante card sets them from the channels its
// module reports present, the slot's expander-link driver from its devices' inputs.
//
// Parameters 0x1000 + n (n = 0-127): the type of input n, one byte on the wire. A change the
// unit makes is announced; a value set from outside is stored and passed on as it came.

#include "UnitFirmware/Core/ProcessingObject.h"

#include "TWNet/Core/TWNetTypes.h"

enum eInputSocketType : ULONG {
    INPUT_SOCKET_TYPE_NONE = 0,
    INPUT_SOCKET_TYPE_MIC_PRE = 2,   // what the unit's own inputs have
};

class cPortBSocketType : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 128;

    explicit cPortBSocketType(char const* name);
    ~cPortBSocketType() override;

    void SetInputSocketType(UWORD channel, ULONG type);
    ULONG GetInputSocketType(UWORD channel) const { return channel < NUMBER_OF_PARAMETERS ? mTypes[channel] : 0; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool HasStatusRecord() const override { return false; }

    // Around every change of a stored type; nothing here.
    virtual void SocketTypeAboutToChange(UWORD channel, ULONG type)
    {
        (void)channel;
        (void)type;
    }
    virtual void SocketTypeChanged(UWORD channel) { (void)channel; }

private:
    ULONG mTypes[NUMBER_OF_PARAMETERS] = {};
};
