#pragma once
// "Zero dB Mic-Pre": an object that looks like a mic pre whose settings never change, for
// inputs without one. Whatever links to it reads the fixed values; an attempt to change one
// is answered by sending the fixed value to every subscriber, the sender included. No
// storage, no status record, no tick.
//
// Parameters: 0 (4096) gain word 37888, 1 (4097) 0, 2 (4098) 1, 3 (4099) 0x8000 (0 dB as a
// gain word), 4 (4100) 0.
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetTypes.h"

class cZerodBInput : public cNetObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 5;

    explicit cZerodBInput(char const* name);
    ~cZerodBInput() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    // The fixed value of a parameter and its payload length (1 or 2 bytes).
    static UWORD FixedValue(UWORD parameter);
    static int PayloadLength(UWORD parameter);

private:
    // Writes the fixed value of parameter in its payload form into the outgoing message.
    void WriteFixedValue(UWORD parameter);

    cTWNetMessage mOutgoing;
};
