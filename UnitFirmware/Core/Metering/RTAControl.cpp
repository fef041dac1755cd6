/*
 * Converts a fixed table of filter designs to coefficient words and loads them into the monitor
 * processor in one pass. The row number alone decides the destination: divided by 16 it gives the
 * channel, its remainder gives the band, and a second write goes two channels further on. No state
 * is kept. The word format is borrowed from the signal generator's CoefficientWord, so a change of
 * scaling there also changes these filters.
 */
#include "UnitFirmware/Core/Metering/RTAControl.h"

#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Metering/SignalGenerator.h"

// Third-octave centres 20, 25, 31, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500,
// 630, 800 Hz, 1, 1.25, 1.6, 2, 2.5, 3.15, 4, 5, 6.3, 8, 10, 12.5, 16, 20 kHz; the last band
// repeats 20 kHz.
cRTAControl::sBand const cRTAControl::BANDS[NUMBER_OF_BANDS] = {
    {0.000225638, 1.99954701, -0.999548724},  {0.000282032, 1.99943326, -0.999435936},
    {0.000349696, 1.999296493, -0.999300608}, {0.000451175, 1.9990908, -0.999097651},
    {0.000563905, 1.998861487, -0.998872191}, {0.000710416, 1.998562179, -0.998579168},
    {0.000901943, 1.998168724, -0.998196115}, {0.001127174, 1.997702863, -0.997745652},
    {0.001408571, 1.99711602, -0.997182858},  {0.001802261, 1.996286014, -0.996395478},
    {0.002251813, 1.995325415, -0.995496374}, {0.002813185, 1.994106658, -0.99437363},
    {0.003542028, 1.992492414, -0.992915944}, {0.00449353, 1.990330664, -0.99101294},
    {0.005610631, 1.987713909, -0.988778737}, {0.007059142, 1.984193736, -0.985881717},
    {0.008947038, 1.979389443, -0.982105924}, {0.011159007, 1.973447438, -0.977681987},
    {0.013910281, 1.965582533, -0.972179439}, {0.017736817, 1.953763316, -0.964526366},
    {0.022074464, 1.939115654, -0.955851072}, {0.02744419, 1.919124519, -0.94511162},
    {0.034339856, 1.890403016, -0.931320288}, {0.043216482, 1.848319554, -0.913567037},
    {0.053462547, 1.792503111, -0.893074906}, {0.066478046, 1.710299741, -0.867043908},
    {0.083007696, 1.587610689, -0.833984609}, {0.101790491, 1.423622739, -0.796419019},
    {0.12434228, 1.193523508, -0.75131544},   {0.154362031, 0.836504874, -0.691275939},
    {0.186727862, 0.400722465, -0.626544277}, {0.186727862, 0.400722465, -0.626544277},
};

void cRTAControl::InitaliseRTA(cFPGAMonitorProc* monitorProcessor)
{
    if (!monitorProcessor)
        return;
    for (int k = 0; k < NUMBER_OF_BANDS; ++k) {
        sBand const& b = BANDS[k];
        // The gain is negated before conversion, not after: the added 127 keeps its sign, so the
        // b2 and b0 words add up to 254 instead of cancelling.
        ULONG const b2 = ULONG(cSignalGeneratorManager::CoefficientWord(-b.mGain));
        ULONG const b0 = ULONG(cSignalGeneratorManager::CoefficientWord(b.mGain));
        ULONG const a2 = ULONG(cSignalGeneratorManager::CoefficientWord(b.mY));
        ULONG const a1 = ULONG(cSignalGeneratorManager::CoefficientWord(b.mX));
        // Row 17, for example, is band 1 of channel 1 (17 % 16 = 1, 17 / 16 = 1), and its second
        // copy lands in channel 3.
        UBYTE const band = UBYTE(k % BANDS_PER_CHANNEL);
        for (int copy = 0; copy < 2; ++copy) {
            UBYTE const channel = UBYTE(k / BANDS_PER_CHANNEL + copy * SECOND_COPY_CHANNEL_OFFSET);
            // b1 is a literal because CoefficientWord(0.0) would give 127.
            monitorProcessor->WriteOneBiquad(monitorProcessor->GetRTABandCoefBaseAddress(channel, band), b2, 0, b0,
                                             a2, a1);
        }
    }
}
