#pragma once
// The real-time analyser of the monitor processor: 32 third-octave band-pass filters, 20 Hz
// to 20 kHz at 96 kHz, written once at start-up into both analyser channel pairs (channels 0
// and 1 for bands 0-15 and 16-31, and again into channels 2 and 3). The band meters the
// metering sources send come from these filters.
//
// Each band is (1 - z^-2) g / (1 - x z^-1 - y z^-2), peak gain 1 at its centre; its words
// are b2 = -g, b1 = 0, b0 = g, a2 = y, a1 = x, each trunc(c x 2^30) + 127 but b1 the plain 0.
#include "TWNet/Core/TWNetTypes.h"

class cFPGAMonitorProc;

class cRTAControl
{
public:
    static constexpr int NUMBER_OF_BANDS = 32;
    static constexpr int BANDS_PER_CHANNEL = 16;
    // The second copy of the analyser sits this many channels further on.
    static constexpr int SECOND_COPY_CHANNEL_OFFSET = 2;

    struct sBand {
        double mGain;   // g
        double mX;      // first feedback coefficient
        double mY;      // second feedback coefficient
    };
    static sBand const BANDS[NUMBER_OF_BANDS];

    // Writes every band's filter (nothing without a processor).
    static void InitaliseRTA(cFPGAMonitorProc* monitorProcessor);
};
