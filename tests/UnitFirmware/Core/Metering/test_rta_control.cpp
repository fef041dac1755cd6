// The analyser's 32 band filters: every band's words at both of its addresses, word for word
// from the band table, each band's response (peak gain 1 at its third-octave centre) worked
// out from the words the processor receives, and the same sections written when an audio
// core is built.
#include "AudioCoreTestUnit.h"
#include "RecordingMixerEngine.h"

#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Metering/RTAControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>
#include <vector>

namespace test_rta_control {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double TWO_30 = 1073741824.0;

struct sBandRow {
    int k;
    double centre;
    double g;
    double x;
    double y;
};

// The analyser bands: centre, g, x, y of (1 - z^-2) g / (1 - x z^-1 - y z^-2).
sBandRow const BANDS[] = {
    {0, 20, 0.000225638, 1.99954701, -0.999548724},    {1, 25, 0.000282032, 1.99943326, -0.999435936},
    {2, 31, 0.000349696, 1.999296493, -0.999300608},   {3, 40, 0.000451175, 1.9990908, -0.999097651},
    {4, 50, 0.000563905, 1.998861487, -0.998872191},   {5, 63, 0.000710416, 1.998562179, -0.998579168},
    {6, 80, 0.000901943, 1.998168724, -0.998196115},   {7, 100, 0.001127174, 1.997702863, -0.997745652},
    {8, 125, 0.001408571, 1.99711602, -0.997182858},   {9, 160, 0.001802261, 1.996286014, -0.996395478},
    {10, 200, 0.002251813, 1.995325415, -0.995496374}, {11, 250, 0.002813185, 1.994106658, -0.99437363},
    {12, 315, 0.003542028, 1.992492414, -0.992915944}, {13, 400, 0.00449353, 1.990330664, -0.99101294},
    {14, 500, 0.005610631, 1.987713909, -0.988778737}, {15, 630, 0.007059142, 1.984193736, -0.985881717},
    {16, 800, 0.008947038, 1.979389443, -0.982105924}, {17, 1000, 0.011159007, 1.973447438, -0.977681987},
    {18, 1250, 0.013910281, 1.965582533, -0.972179439}, {19, 1600, 0.017736817, 1.953763316, -0.964526366},
    {20, 2000, 0.022074464, 1.939115654, -0.955851072}, {21, 2500, 0.02744419, 1.919124519, -0.94511162},
    {22, 3150, 0.034339856, 1.890403016, -0.931320288}, {23, 4000, 0.043216482, 1.848319554, -0.913567037},
    {24, 5000, 0.053462547, 1.792503111, -0.893074906}, {25, 6300, 0.066478046, 1.710299741, -0.867043908},
    {26, 8000, 0.083007696, 1.587610689, -0.833984609}, {27, 10000, 0.101790491, 1.423622739, -0.796419019},
    {28, 12500, 0.12434228, 1.193523508, -0.75131544}, {29, 16000, 0.154362031, 0.836504874, -0.691275939},
    {30, 20000, 0.186727862, 0.400722465, -0.626544277}, {31, 20000, 0.186727862, 0.400722465, -0.626544277},
};

// trunc(c x 2^30) + 127, as the processor's writer then stores it: low four bits cleared,
// the section's first word with bit 0 set.
ULONG Word(double c) { return ULONG(SLONG(std::trunc(c * TWO_30)) + 127) & ~0xFu; }
std::vector<ULONG> SectionWords(sBandRow const& b)
{
    return {Word(-b.g) | 1u, 0u, Word(b.g), Word(b.y), Word(b.x)};
}

// Monitor-processor addresses of band k: channel k / 16 (and two channels on), 5 words a band
// from 14.
UWORD Address(int channel, int band) { return UWORD((channel % 8) * 256 + (channel / 8) * 2048 + 5 * band + 14); }

std::map<UWORD, std::vector<ULONG>> ExpectedSections()
{
    std::map<UWORD, std::vector<ULONG>> out;
    for (sBandRow const& b : BANDS) {
        out[Address(b.k / 16, b.k % 16)] = SectionWords(b);
        out[Address(b.k / 16 + 2, b.k % 16)] = SectionWords(b);
    }
    return out;
}

// A written word back as a coefficient: less the 127, less half of what clearing the low
// bits took (up to 15), so within 8/2^30 of the designed value.
double Coefficient(ULONG word) { return (double(SLONG(word & ~1u)) - 127.0 + 7.5) / TWO_30; }

double Magnitude(std::vector<ULONG> const& w, double f)
{
    std::complex<double> const z1 = std::polar(1.0, -2.0 * PI * f / 96000.0);
    std::complex<double> const z2 = z1 * z1;
    // b1 is the plain word 0.
    EXPECT_EQ(w[1], 0u);
    std::complex<double> const num = Coefficient(w[2]) + Coefficient(w[0]) * z2;
    std::complex<double> const den = 1.0 - Coefficient(w[4]) * z1 - Coefficient(w[3]) * z2;
    return std::abs(num / den);
}

} // namespace

TEST(RTAControl, EveryBandAtBothAddressesWordForWord)
{
    static_assert(sizeof(BANDS) / sizeof(BANDS[0]) == cRTAControl::NUMBER_OF_BANDS, "one row a band");
    cRecordingFDSPDriver driver;
    cFPGAMonitorProc processor(&driver);
    driver.mCommands.clear();
    cRTAControl::InitaliseRTA(&processor);

    std::map<UWORD, std::vector<ULONG>> written;
    for (sRecordedDSPCommand const& c : driver.mCommands) {
        EXPECT_EQ(c.mProcessor, FDSP_MONITOR_PROCESSOR);
        EXPECT_EQ(written.count(c.mAddress), 0u) << "written twice: " << c.mAddress;
        written[c.mAddress] = c.mWords;
    }
    EXPECT_EQ(driver.mCommands.size(), 64u);
    EXPECT_EQ(written, ExpectedSections());

    // Nothing to write to without a processor.
    cRTAControl::InitaliseRTA(nullptr);
    EXPECT_EQ(driver.mCommands.size(), 64u);
}

// From the words the processor holds: each band peaks at 1 (0 dB) at its third-octave centre
// and falls away an octave off; the bands lie a third of an octave apart (as the rounded
// centres do).
TEST(RTAControl, EachBandPeaksAtItsCentre)
{
    cRecordingFDSPDriver driver;
    cFPGAMonitorProc processor(&driver);
    cRTAControl::InitaliseRTA(&processor);
    double previous = 0.0;
    for (sBandRow const& b : BANDS) {
        SCOPED_TRACE(b.k);
        std::vector<ULONG> w;
        for (int n = 0; n < 5; ++n)
            w.push_back(driver.Latest(FDSP_MONITOR_PROCESSOR, UWORD(Address(b.k / 16 + 2, b.k % 16) + n)));
        // The peak of (1 - z^-2) over 1 - x z^-1 - y z^-2 lies where cos w = x / (1 - y).
        double const x = Coefficient(w[4]);
        double const y = Coefficient(w[3]);
        double const peak = std::acos(x / (1.0 - y)) * 96000.0 / (2.0 * PI);
        EXPECT_NEAR(peak, b.centre, b.centre * 0.015);
        EXPECT_NEAR(Magnitude(w, peak), 1.0, 1e-3);
        EXPECT_LT(Magnitude(w, peak * 1.02), Magnitude(w, peak));
        EXPECT_LT(Magnitude(w, peak / 1.02), Magnitude(w, peak));
        EXPECT_LT(Magnitude(w, peak * 2.0), 0.3);
        EXPECT_LT(Magnitude(w, peak / 2.0), 0.3);
        if (b.k > 0 && b.k < 31)
            EXPECT_NEAR(peak / previous, std::pow(2.0, 1.0 / 3.0), 0.04);
        previous = peak;
    }
}

class RTAInAudioCore : public cAudioCoreFixture
{
};

// An audio core's build writes the same 64 sections to its monitor processor.
TEST_F(RTAInAudioCore, TheBuildWritesEveryBand)
{
    sTestLayout layout;
    layout.mChannels = 16;
    layout.mZones = 16;
    Build(layout);
    auto* driver = dynamic_cast<cQueueingFDSPDriver*>(mCore->GetFDSPDriver());
    ASSERT_NE(driver, nullptr);
    std::map<UWORD, std::vector<ULONG>> const expected = ExpectedSections();
    std::map<UWORD, std::vector<ULONG>> written;
    for (sQueuedCommand const& c : driver->Drain(FDSP_MONITOR_PROCESSOR))
        if (expected.count(c.mAddress))
            written[c.mAddress] = c.mWords;
    EXPECT_EQ(written, expected);
}

}  // namespace test_rta_control
