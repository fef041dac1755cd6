#include "SystemManager/ProcessingPages/CompressorBackend.h"

#include "Common/MeteringRepeater.h"
#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/ProcessingPages/HistoryMeterDriver.h"
#include "SystemManager/ProcessingPages/SideChainPEQDriverInterface.h"
#include "SystemManager/ProcessingPages/SideChainSource.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

#include <QQmlEngine>
#include <cmath>
#include <cstdio>

namespace
{
constexpr UWORD COMPRESSOR_HUB_PARAMETERS = 53;
constexpr UWORD SELECT_HUB_PARAMETERS = 1;

constexpr UWORD THRESHOLD = 0x1000;
constexpr UWORD SOFT_KNEE = 0x1001;
constexpr UWORD RATIO = 0x1002;
constexpr UWORD ATTACK = 0x1003;
constexpr UWORD RELEASE = 0x1004;
constexpr UWORD MAKE_UP_GAIN = 0x1006;
constexpr UWORD BYPASS = 0x1007;
constexpr UWORD TYPE = 0x1008;
constexpr UWORD FILTER_BYPASS = 0x1023;
constexpr UWORD BAND_PASS_ENABLE = 0x1024;
constexpr UWORD BAND_PASS_FREQ = 0x1025;
constexpr UWORD HPF_FREQ = 0x102B;
constexpr UWORD LPF_FREQ = 0x102C;
constexpr UWORD HPF_TYPE = 0x102F;
constexpr UWORD LPF_TYPE = 0x1030;
constexpr UWORD KEY_SOURCE = 0x1000;

constexpr UWORD THRESHOLD_MIN = 20992, THRESHOLD_MAX = 37376;   // -46 dB .. +18 dB
constexpr UWORD RATIO_MAX = 40;
constexpr UWORD ATTACK_MIN = 8801, ATTACK_MAX = 32633;          // 0.03 ms .. 300 ms
constexpr UWORD RELEASE_MIN = 27996, RELEASE_MAX = 37541;       // 50 ms .. 2 s
constexpr UWORD GAIN_MIN = 32768, GAIN_MAX = 37376;             // 0 dB .. +18 dB
constexpr UWORD BAND_PASS_MIN = 16791, BAND_PASS_MAX = 53226;   // 50 Hz .. 12 kHz
constexpr UWORD HPF_MIN = 10699, HPF_MAX = 47406;               // 20 Hz .. 5 kHz
constexpr UWORD LPF_MIN = 22611, LPF_MAX = 56622;               // 120 Hz .. 20 kHz

constexpr GAIN SC_METER_BOTTOM = -12288;   // -48 dB
constexpr GAIN GR_METER_BOTTOM = -6400;    // -25 dB
constexpr GAIN METER_TOP = 0;
constexpr GAIN METER_ATTACK = 32767;
constexpr GAIN METER_DECAY = -768;
constexpr UWORD INPUT_SC_METER = 4488, INPUT_GR_METER = 4616;
constexpr UWORD ZONE_SC_METER = 5256, ZONE_GR_METER = 5320;

constexpr int NAME_SIZE = 128;
} // namespace

std::array<double, cCompressorBackend::NUMBER_OF_RATIOS> const cCompressorBackend::RATIOS = {
    1,    1.025, 1.05, 1.075, 1.1, 1.15, 1.2, 1.25, 1.3,  1.35, 1.4, 1.5, 1.6, 1.7,
    1.8,  1.9,   2,    2.25,  2.5, 2.75, 3,   3.25, 3.5,  3.75, 4,   4.25, 4.5, 4.75,
    5,    5.25,  5.5,  5.75,  6,   7,    8,   10,   12,   16,   20,  40,   60};

cCompressorBackend::cCompressorBackend(cSystemManager& systemManager, cInputChannelBackend* input,
                                       cZoneChannelBackend* zone)
    : QObject(nullptr), mSystemManager(systemManager), mInput(input), mZone(input ? nullptr : zone)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    if (!input && !zone)
        TRACE_ERR("A compressor backend without its strip links nothing");
    int const number = Channel() + 1;
    char name[NAME_SIZE];

    std::snprintf(name, sizeof name, "SM Comp Intermediate %s %d", IsInput() ? "I" : "Z", number);
    mCompressorHub = new cParamHub(name, nullptr, COMPRESSOR_HUB_PARAMETERS);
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

    char const* const meterFormat = IsInput() ? "SM Input Meter %s %02d" : "SM Zone Meter %s %02d";
    std::snprintf(name, sizeof name, meterFormat, "CompSC", number);
    mMeterSCDriver = new cHistoryMeterDriver(name, SC_METER_BOTTOM, METER_TOP, METER_ATTACK, METER_DECAY, false,
                                             cQtSignalSlotMeterDriver::NO_BALLISTICS, this);
    std::snprintf(name, sizeof name, meterFormat, "CompGR", number);
    mMeterGRDriver = new cHistoryMeterDriver(name, GR_METER_BOTTOM, METER_TOP, METER_ATTACK, METER_DECAY, false,
                                             cQtSignalSlotMeterDriver::BALLISTICS, this);
    mMeterGRDriver->SetGainReductionMeter();
    int const channel = Channel();
    mMeterSCDriver->Link(METERING_REPEATER_APP_NAME,
                         static_cast<UWORD>((IsInput() ? INPUT_SC_METER : ZONE_SC_METER) + channel), false);
    mMeterGRDriver->Link(METERING_REPEATER_APP_NAME,
                         static_cast<UWORD>((IsInput() ? INPUT_GR_METER : ZONE_GR_METER) + channel), false);

    std::snprintf(name, sizeof name, "SM CompSCSelect Inter Hub %s %d", IsInput() ? "Input" : "Zone", number);
    mSelectHub = new cParamHub(name, nullptr, SELECT_HUB_PARAMETERS);
    mSelectHub->RequestSignalOnFirstMessage(0);
    connect(mSelectHub, &cParamHub::firstMessageReceivedSignal, this, &cCompressorBackend::initialLinksCompleted);
    mSideChainSourceDriver = mSelectHub->MultiUBYTEDriverForParam(KEY_SOURCE, 2);
    if (mSideChainSourceDriver)
        connect(mSideChainSourceDriver, &cParamHubMultiValDriver::valueChanged, this,
                &cCompressorBackend::sideChainSourceStringChanged);

    cParamHubCCDriver* hpfFreq = mCompressorHub->CCDriverForParam(HPF_FREQ, HPF_MIN, HPF_MAX, false, false);
    cParamHubCCDriver* lpfFreq = mCompressorHub->CCDriverForParam(LPF_FREQ, LPF_MIN, LPF_MAX, false, false);
    cParamHubCCDriver* bandPassFreq =
        mCompressorHub->CCDriverForParam(BAND_PASS_FREQ, BAND_PASS_MIN, BAND_PASS_MAX, false, false);
    cParamHubUBYTEDriver* hpfType = mCompressorHub->UBYTEDriverForParam(HPF_TYPE);
    cParamHubUBYTEDriver* lpfType = mCompressorHub->UBYTEDriverForParam(LPF_TYPE);
    cParamHubBoolDriver* bandPassEnable = mCompressorHub->BoolDriverForParam(BAND_PASS_ENABLE);
    cParamHubBoolDriver* filterBypass = mCompressorHub->BoolDriverForParam(FILTER_BYPASS);
    mSideChainFilter = new cSideChainPEQDriverInterface();
    mSideChainFilter->CreateConnections(hpfFreq, lpfFreq, bandPassFreq, hpfType, lpfType, bandPassEnable,
                                        filterBypass);

    connect(&mSystemManager, &cSystemManager::anyChannelChangedNameOrStereoStatus, this,
            &cCompressorBackend::sideChainSourceStringChanged);
}

cCompressorBackend::~cCompressorBackend()
{
    // The filter view reads the hub's drivers: it goes before them.
    delete mSideChainFilter;
    mSideChainFilter = nullptr;
    Retire();
}

void cCompressorBackend::Retire()
{
    if (mRetired)
        return;
    mRetired = true;
    mMeterSCDriver->DestroyDriver();
    mMeterGRDriver->DestroyDriver();
    mCompressorHub->UnregisterAndDeleteLater();
    mSelectHub->UnregisterAndDeleteLater();
}

QObject* cCompressorBackend::meterSCDriverObject() const { return mMeterSCDriver; }
QObject* cCompressorBackend::meterGRDriverObject() const { return mMeterGRDriver; }
QObject* cCompressorBackend::sideChainPEQBackend() const { return mSideChainFilter; }

cChannelStripBackend const* cCompressorBackend::Owner() const
{
    if (mInput)
        return mInput;
    return mZone;
}

int cCompressorBackend::Channel() const
{
    cChannelStripBackend const* owner = Owner();
    return owner ? owner->channelNumber() : 0;
}

void cCompressorBackend::RecreateLinks()
{
    cChannelStripBackend const* owner = Owner();
    if (mRetired || !owner || owner->isStereoRHS())
        return;
    int const number = Channel() + 1;
    char object[NAME_SIZE];
    if (IsInput()) {
        std::snprintf(object, sizeof object, "Compressor Input Channel %02d - Intermediate", number);
        mCompressorHub->Retarget(mSystemManager.ConnectedUnitPath(object), false);
        std::snprintf(object, sizeof object, "SC Select Compressor, Input Channel %02d - Intermediate", number);
        mSelectHub->Retarget(mSystemManager.ConnectedUnitPath(object), false);
        return;
    }
    if (Channel() >= mSystemManager.numberOfZones())
        return;
    std::snprintf(object, sizeof object, "Compressor, Zone Channel %02d - Intermediate", number);
    mCompressorHub->Retarget(mSystemManager.ConnectedUnitPath(object), false);
    std::snprintf(object, sizeof object, "SC Select Compressor, Zone Channel %02d - Intermediate", number);
    mSelectHub->Retarget(mSystemManager.ConnectedUnitPath(object), false);
}

QString cCompressorBackend::sideChainSourceString() const
{
    if (!mSideChainSourceDriver)
        return QString();
    QList<int> const source = mSideChainSourceDriver->value();
    int const ownType = IsInput() ? KEY_SOURCE_INPUT : KEY_SOURCE_ZONE;
    bool valid = true;
    QString const text = nSideChainSource::Text(mSystemManager, source, ownType, Channel(), &valid);
    if (!valid && source.size() >= 2)
        TRACE_ERR("%s %d: Compressor for SideChainSelectDriver received bad data: Channel Type %d, Channel Number %d",
                  IsInput() ? "INPUT" : "ZONE", Channel(), source.at(0), source.at(1));
    return text;
}

cGridSelectionTabsBackend* cCompressorBackend::createSideChainSelectGrid()
{
    QString const title = QStringLiteral("Side Chain Source for %1 %2 Compressor")
                              .arg(IsInput() ? QStringLiteral("Input") : QStringLiteral("Zone"))
                              .arg(Channel() + 1);
    return nSideChainSource::CreatePicker(mSystemManager, this, title, IsInput() ? KEY_SOURCE_INPUT : KEY_SOURCE_ZONE,
                                          Channel(),
                                          mSideChainSourceDriver ? mSideChainSourceDriver->value() : QList<int>());
}

void cCompressorBackend::gridItemChosen(int, int param1, int param2)
{
    if (!nSideChainSource::IsOnUnit(mSystemManager, param2, param1)) {
        TRACE_ERR("%s %d: key source type %d, channel %d is not on the unit; ignored", IsInput() ? "INPUT" : "ZONE",
                  Channel(), param2, param1);
        return;
    }
    if (mSideChainSourceDriver)
        mSideChainSourceDriver->setValue({param2, param1});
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
        double const error = std::fabs(double(DeltaY) - double(DeltaX) / RATIOS[size_t(i)]);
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

double cCompressorBackend::GetRatioCoeff(int index) { return 1.0 / GetRatio(index) - 1.0; }
