/*
 * Sets up the hubs, drivers, meters and key filter for the compressor of an input channel or a
 * zone, and converts ratios between table index, number and drag slope. The constructor creates
 * the objects, and RecreateLinks later points both hubs at the intermediates named after the
 * channel. The static ratio functions need no instance, so the compressor graph uses the same
 * table as the drivers.
 */
#include "SystemManager/ProcessingPages/CompressorBackend.h"

#include "SystemManager/ProcessingPages/HistoryMeterDriver.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

#include <cmath>

namespace
{
constexpr UWORD COMPRESSOR_HUB_PARAMETERS = 53;

constexpr UWORD THRESHOLD = 0x1000;
constexpr UWORD SOFT_KNEE = 0x1001;
constexpr UWORD RATIO = 0x1002;
constexpr UWORD ATTACK = 0x1003;
constexpr UWORD RELEASE = 0x1004;
constexpr UWORD MAKE_UP_GAIN = 0x1006;
constexpr UWORD BYPASS = 0x1007;
constexpr UWORD TYPE = 0x1008;

// Levels count 256 steps per dB around 32768 for 0 dB: (20992 - 32768) / 256 = -46.
constexpr UWORD THRESHOLD_MIN = 20992, THRESHOLD_MAX = 37376;   // -46 dB .. +18 dB
// The last index of RATIOS; it must move with NUMBER_OF_RATIOS.
constexpr UWORD RATIO_MAX = 40;
// Times are logarithmic, and attack and release share one scale of about 5958 steps per factor of
// ten: attack covers four decades in 23832 steps.
constexpr UWORD ATTACK_MIN = 8801, ATTACK_MAX = 32633;          // 0.03 ms .. 300 ms
constexpr UWORD RELEASE_MIN = 27996, RELEASE_MAX = 37541;       // 50 ms .. 2 s
constexpr UWORD GAIN_MIN = 32768, GAIN_MAX = 37376;             // 0 dB .. +18 dB

// The key filter sits on the compressor's own intermediate.
constexpr cKeyedDynamicsBackend::sKeyFilterParameters KEY_FILTER = {
    /*bypass*/ 0x1023, /*bandPassEnable*/ 0x1024, /*bandPassFreq*/ 0x1025, /*hpfFreq*/ 0x102B,
    /*lpfFreq*/ 0x102C, /*hpfType*/ 0x102F,        /*lpfType*/ 0x1030};

constexpr UWORD INPUT_SC_METER = 4488, INPUT_GR_METER = 4616;
constexpr UWORD ZONE_SC_METER = 5256, ZONE_GR_METER = 5320;
} // namespace

// The ratio parameter carries the position in this table, not the ratio, so inserting or
// reordering entries would change the meaning of values the unit already holds.
std::array<double, cCompressorBackend::NUMBER_OF_RATIOS> const cCompressorBackend::RATIOS = {
    1,    1.025, 1.05, 1.075, 1.1, 1.15, 1.2, 1.25, 1.3,  1.35, 1.4, 1.5, 1.6, 1.7,
    1.8,  1.9,   2,    2.25,  2.5, 2.75, 3,   3.25, 3.5,  3.75, 4,   4.25, 4.5, 4.75,
    5,    5.25,  5.5,  5.75,  6,   7,    8,   10,   12,   16,   20,  40,   60};

cCompressorBackend::cCompressorBackend(cSystemManager& systemManager, cInputChannelBackend* input,
                                       cZoneChannelBackend* zone)
    : cKeyedDynamicsBackend(systemManager, input, zone, "Compressor")
{
    mCompressorHub = MakeHub("SM Comp Intermediate %s %d", false, COMPRESSOR_HUB_PARAMETERS);
    // The type, bypass, attack, release and threshold drivers are inherited members; this class
    // itself adds only those for soft knee, ratio and gain.
    mTypeDriver = mCompressorHub->UBYTEDriverForParam(TYPE);
    mBypassDriver = mCompressorHub->BoolDriverForParam(BYPASS);
    mSoftKneeDriver = mCompressorHub->BoolDriverForParam(SOFT_KNEE);
    mAttackDriver = mCompressorHub->CCDriverForParam(ATTACK, ATTACK_MIN, ATTACK_MAX, false, false);
    mReleaseDriver = mCompressorHub->CCDriverForParam(RELEASE, RELEASE_MIN, RELEASE_MAX, false, false);
    mRatioDriver = mCompressorHub->CCDriverForParam(RATIO, 0, RATIO_MAX, false, false);
    mThresholdDriver = mCompressorHub->CCDriverForParam(THRESHOLD, THRESHOLD_MIN, THRESHOLD_MAX, false, false);
    mGainDriver = mCompressorHub->CCDriverForParam(MAKE_UP_GAIN, GAIN_MIN, GAIN_MAX, false, false);
    // Until the unit answers: bypassed, hard knee.
    if (mBypassDriver)
        mBypassDriver->setValueFromHub(true);

    MakeMeters("CompSC", "CompGR", true, IsInput() ? INPUT_SC_METER : ZONE_SC_METER,
               IsInput() ? INPUT_GR_METER : ZONE_GR_METER);

    MakeSelectHub("SM CompSCSelect Inter Hub %s %d");
    mSelectHub->RequestSignalOnFirstMessage(0);
    // Signal connected to signal: the select hub's first message is passed on directly as
    // initialLinksCompleted. MakeSelectHub has to run before this, as mSelectHub is used here.
    connect(mSelectHub, &cParamHub::firstMessageReceivedSignal, this, &cCompressorBackend::initialLinksCompleted);

    // Takes the compressor hub by reference, so that hub must already exist.
    MakeKeyFilter(*mCompressorHub, KEY_FILTER);
}

QObject* cCompressorBackend::meterSCDriverObject() const { return mMeterSCDriver; }
QObject* cCompressorBackend::meterGRDriverObject() const { return mMeterGRDriver; }

void cCompressorBackend::RecreateLinks()
{
    if (!MayLink())
        return;
    if (IsInput()) {
        Retarget(mCompressorHub, "Compressor Input Channel %02d - Intermediate");
        Retarget(mSelectHub, "SC Select Compressor, Input Channel %02d - Intermediate");
        return;
    }
    // A zone index at or beyond the configured count leaves both hubs with the targets they had.
    if (Channel() >= SystemManager().numberOfZones())
        return;
    Retarget(mCompressorHub, "Compressor, Zone Channel %02d - Intermediate");
    Retarget(mSelectHub, "SC Select Compressor, Zone Channel %02d - Intermediate");
}

void cCompressorBackend::setRatio(float DeltaY, float DeltaX)
{
    if (!std::isfinite(DeltaY) || !std::isfinite(DeltaX)) {
        TRACE_ERR("Compressor ratio drag of %f over %f ignored", double(DeltaY), double(DeltaX));
        return;
    }
    int best = 0;
    double bestError = 0.0;
    for (int i = 0; i < NUMBER_OF_RATIOS; ++i) {
        // Compares the dragged height with the height each ratio would give over the same width:
        // 50 over 100 fits ratio 2 exactly, index 16.
        double const error = std::fabs(double(DeltaY) - double(DeltaX) / RATIOS[size_t(i)]);
        // The strict comparison settles ties: with DeltaX 0 all errors are equal, and index 0,
        // ratio 1, stays.
        if (i == 0 || error < bestError) {
            best = i;
            bestError = error;
        }
    }
    if (mRatioDriver)
        mRatioDriver->setValueUWORD(static_cast<UWORD>(best));
}

float cCompressorBackend::actualRatio() const
{
    // Without a driver this falls back to index 0, which is ratio 1. An index past the table is
    // answered without a log entry, unlike in GetRatio.
    int const index = mRatioDriver ? mRatioDriver->networkValue() : 0;
    if (index >= NUMBER_OF_RATIOS)
        return 1.0f;
    return float(RATIOS[size_t(index)]);
}

double cCompressorBackend::GetRatio(int index)
{
    if (index < 0 || index >= NUMBER_OF_RATIOS) {
        TRACE_ERR("Compressor ratio index %d outside 0..40", index);
        return 1.0;
    }
    return RATIOS[size_t(index)];
}

// The gain change per dB above the threshold: ratio 4 gives -0.75, so 4 dB over comes out as 1 dB
// over. Ratio 1 gives 0, which leaves the level unchanged.
double cCompressorBackend::GetRatioCoeff(int index) { return 1.0 / GetRatio(index) - 1.0; }
