#pragma once
// Base of every soft LED: a network object that follows some unit state through links of
// its own and drives one LED parameter of its owner with a UBYTE value (a colour code,
// eRGBLEDColours, on coloured keys). Its parameter 0x1000 is linked to the owner's LED
// parameter when it is made; a new link there is first sent 0, so the LED starts dark.
#include "TWNet/Core/NetObject.h"

struct sParameterLinkingCommand;

// Colour codes of a key light: a red (1), a green (2) and a blue (4) bit.
enum eRGBLEDColours : UBYTE {
    RGB_LED_OFF = 0,
    RGB_LED_RED = 1,
    RGB_LED_GREEN = 2,
    RGB_LED_YELLOW = 3,
    RGB_LED_BLUE = 4,
    RGB_LED_MAGENTA = 5,
    RGB_LED_CYAN = 6,
    RGB_LED_WHITE = 7,
};

class cSoftLEDControl : public cNetObject
{
public:
    static constexpr UWORD LED_PARAMETER_METHOD = PARAMETER_BASE;

    cSoftLEDControl(char const* name, UWORD numberOfParameters, bool scan, char const* ledOwner, UWORD ledParameter);
    ~cSoftLEDControl() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    // The value the LED shows now.
    virtual UBYTE CurrentLEDValue() const;

    static void LinkFailedCallback(sParameterLinkingCommand* command);

protected:
    static constexpr UWORD STATE_METHOD = PARAMETER_BASE + 1;

    // Sends value on parameter 0x1000, to the owner's LED parameter.
    void InformLEDValue(UBYTE value);
    // Sends value straight to one newly linked object.
    void SendLEDValueTo(UWORD connectionId, UWORD handle, UWORD method, UBYTE value);
};
