#pragma once
// The unit's numbered board signals (power-up enables, mute and reset lines, PSU status
// inputs, clock routing, the network switch port) behind one interface. The 32/16-channel
// units drive them through the Zynq processing system's GPIO block, the 64-channel unit
// through its USB co-processor's port pins.
#include "TWNet/Core/TWNetTypes.h"

enum eHWGPIOIdents : UBYTE {
    HW_GPIO_0 = 0,    // switched on once start-up is complete
    HW_GPIO_1 = 1,
    HW_GPIO_2 = 2,    // switched off by the mic-pre driver after its first frame
    HW_GPIO_3 = 3,
    HW_GPIO_4 = 4,
    HW_GPIO_5 = 5,
    HW_GPIO_6 = 6,    // network switch port enable (32/16-channel units)
    HW_GPIO_7 = 7,
    HW_GPIO_8 = 8,    // user GPI 0 (32/16-channel units, inverted)
    HW_GPIO_9 = 9,    // user GPI 1 (32/16-channel units, inverted)
    HW_GPIO_10 = 10,  // user GPO 0 (32/16-channel units)
    HW_GPIO_11 = 11,  // user GPO 1 (32/16-channel units)
    HW_GPIO_12 = 12,
    HW_GPIO_13 = 13,  // heartbeat
    HW_GPIO_14 = 14,
    HW_GPIO_15 = 15,
    HW_GPIO_16 = 16,
    HW_GPIO_17 = 17,  // PLL lock indicator (64-channel unit)
    HW_GPIO_18 = 18,  // clock routing
    HW_GPIO_19 = 19,  // clock routing
    HW_GPIO_20 = 20,  // clock routing
    HW_GPIO_21 = 21,  // PSU 1 status
    HW_GPIO_22 = 22,  // PSU 2 status
    HW_GPIO_23 = 23,
    HW_GPIO_24 = 24,
    HW_GPIO_25 = 25,
    HW_GPIO_26 = 26,
    HW_GPIO_27 = 27,
    HW_GPIO_28 = 28,
    NUMBER_OF_HW_GPIO_IDENTS = 29,
};

class cHWGPIODriverBase
{
public:
    virtual ~cHWGPIODriverBase();
    virtual bool GetGPIState(eHWGPIOIdents ident) = 0;
    virtual void SetGPOState(eHWGPIOIdents ident, bool on) = 0;
    // Ident 1 off, 0 off, 2 on, 4 on, 3 on, in this order.
    virtual void SetupGPODefaultStates();
    // Whether the outputs reach real pins (a co-processor link or mapped registers). Without
    // hardware, as on the desktop, every output is inert.
    virtual bool OutputsReachHardware() const { return false; }
};
