#include "SystemManager/ProcessingPages/GateBackend.h"

#include "Common/MeteringRepeater.h"
#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/ProcessingPages/HistoryMeterDriver.h"
#include "SystemManager/ProcessingPages/SideChainPEQDriverInterface.h"
#include "SystemManager/ProcessingPages/SideChainSource.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

#include <QQmlEngine>
#include <cstdio>

namespace
{
constexpr UWORD GATE_HUB_PARAMETERS = 7;
constexpr UWORD SELECT_HUB_PARAMETERS = 1;
constexpr UWORD FILTER_HUB_PARAMETERS = 18;

constexpr UWORD TYPE = 0x1000;
constexpr UWORD THRESHOLD = 0x1001;
constexpr UWORD ATTACK = 0x1002;
constexpr UWORD HOLD = 0x1003;
constexpr UWORD DEPTH = 0x1004;
constexpr UWORD RELEASE = 0x1005;
constexpr UWORD ENABLE = 0x1006;
constexpr UWORD KEY_SOURCE = 0x1000;
constexpr UWORD FILTER_BYPASS = 0x1000;
constexpr UWORD BAND_PASS_ENABLE = 0x1001;
constexpr UWORD BAND_PASS_FREQ = 0x1002;
constexpr UWORD HPF_FREQ = 0x1008;
constexpr UWORD LPF_FREQ = 0x1009;
constexpr UWORD HPF_TYPE = 0x100C;
constexpr UWORD LPF_TYPE = 0x100D;

constexpr UWORD THRESHOLD_MIN = 14336, THRESHOLD_MAX = 35840;   // -72 dB .. +12 dB
constexpr UWORD ATTACK_MIN = 10123, ATTACK_MAX = 32633;         // 50 us .. 300 ms
constexpr UWORD HOLD_MIN = 23832, HOLD_MAX = 39912;             // 10 ms .. 5 s
constexpr UWORD DEPTH_MIN = 32768, DEPTH_MAX = 48128;           // 0 dB .. 60 dB
constexpr UWORD RELEASE_MIN = 23832, RELEASE_MAX = 35747;       // 10 ms .. 1 s
constexpr UWORD BAND_PASS_MIN = 16791, BAND_PASS_MAX = 53226;   // 50 Hz .. 12 kHz
constexpr UWORD HPF_MIN = 10699, HPF_MAX = 47406;               // 20 Hz .. 5 kHz
constexpr UWORD LPF_MIN = 22611, LPF_MAX = 56622;               // 120 Hz .. 20 kHz

constexpr GAIN SC_METER_BOTTOM = -12288;   // -48 dB
constexpr GAIN GR_METER_BOTTOM = -6400;    // -25 dB
constexpr GAIN METER_TOP = 0;
constexpr GAIN METER_ATTACK = 32767;
constexpr GAIN METER_DECAY = -768;
constexpr UWORD SC_METER = 4424, GR_METER = 4552;

constexpr int NAME_SIZE = 128;
} // namespace

cGateBackend::cGateBackend(cSystemManager& systemManager, cInputChannelBackend* input, cZoneChannelBackend* zone)
    : QObject(nullptr), mSystemManager(systemManager), mInput(input), mZone(input ? nullptr : zone)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    if (!input && !zone)
        TRACE_ERR("A gate backend without its strip links nothing");
    int const channel = Channel();
    int const number = channel + 1;
    char const* const kind = mInput ? "I" : "Z";
    char const* const kindWord = mInput ? "Input" : "Zone";
    char name[NAME_SIZE];

    std::snprintf(name, sizeof name, "SM Gate Intermediate %s %d", kind, number);
    mGateHub = new cParamHub(name, nullptr, GATE_HUB_PARAMETERS);
    mTypeDriver = mGateHub->UBYTEDriverForParam(TYPE);
    mThresholdDriver = mGateHub->CCDriverForParam(THRESHOLD, THRESHOLD_MIN, THRESHOLD_MAX, false, false);
    mAttackDriver = mGateHub->CCDriverForParam(ATTACK, ATTACK_MIN, ATTACK_MAX, false, false);
    mHoldDriver = mGateHub->CCDriverForParam(HOLD, HOLD_MIN, HOLD_MAX, false, false);
    mDepthDriver = mGateHub->CCDriverForParam(DEPTH, DEPTH_MIN, DEPTH_MAX, false, false);
    mReleaseDriver = mGateHub->CCDriverForParam(RELEASE, RELEASE_MIN, RELEASE_MAX, false, false);
    mBypassDriver = mGateHub->BoolDriverForParam(ENABLE, true);

    char const* const meterFormat = mInput ? "SM Input Meter %s %02d" : "SM Zone Meter %s %02d";
    std::snprintf(name, sizeof name, meterFormat, "GateSC", number);
    mMeterSCDriver = new cHistoryMeterDriver(name, SC_METER_BOTTOM, METER_TOP, METER_ATTACK, METER_DECAY, false,
                                             cQtSignalSlotMeterDriver::NO_BALLISTICS, this);
    std::snprintf(name, sizeof name, meterFormat, "GateGR", number);
    mMeterGRDriver = new cHistoryMeterDriver(name, GR_METER_BOTTOM, METER_TOP, METER_ATTACK, METER_DECAY, false,
                                             cQtSignalSlotMeterDriver::BALLISTICS, this);
    mMeterGRDriver->SetGainReductionMeter();
    // The repeater carries gate meters for the inputs only.
    if (mInput) {
        mMeterSCDriver->Link(METERING_REPEATER_APP_NAME, static_cast<UWORD>(SC_METER + channel), false);
        mMeterGRDriver->Link(METERING_REPEATER_APP_NAME, static_cast<UWORD>(GR_METER + channel), false);
    }

    std::snprintf(name, sizeof name, "SM GateSCSelect Inter Hub %s %d", kindWord, number);
    mSelectHub = new cParamHub(name, nullptr, SELECT_HUB_PARAMETERS);
    mSideChainSourceDriver = mSelectHub->MultiUBYTEDriverForParam(KEY_SOURCE, 2);
    if (mSideChainSourceDriver)
        connect(mSideChainSourceDriver, &cParamHubMultiValDriver::valueChanged, this,
                &cGateBackend::sideChainSourceStringChanged);
    connect(&mSystemManager, &cSystemManager::anyChannelChangedNameOrStereoStatus, this,
            &cGateBackend::sideChainSourceStringChanged);

    std::snprintf(name, sizeof name, "SM GateSCFilter Inter Hub %s %d", kindWord, number);
    mFilterHub = new cParamHub(name, nullptr, FILTER_HUB_PARAMETERS);
    mSideChainFilter = new cSideChainPEQDriverInterface();
    mSideChainFilter->CreateConnections(
        mFilterHub->CCDriverForParam(HPF_FREQ, HPF_MIN, HPF_MAX, false, false),
        mFilterHub->CCDriverForParam(LPF_FREQ, LPF_MIN, LPF_MAX, false, false),
        mFilterHub->CCDriverForParam(BAND_PASS_FREQ, BAND_PASS_MIN, BAND_PASS_MAX, false, false),
        mFilterHub->UBYTEDriverForParam(HPF_TYPE), mFilterHub->UBYTEDriverForParam(LPF_TYPE),
        mFilterHub->BoolDriverForParam(BAND_PASS_ENABLE), mFilterHub->BoolDriverForParam(FILTER_BYPASS));
}

cGateBackend::~cGateBackend()
{
    // The filter view reads the filter hub's drivers: it goes before them.
    delete mSideChainFilter;
    mSideChainFilter = nullptr;
    Retire();
}

void cGateBackend::Retire()
{
    if (mRetired)
        return;
    mRetired = true;
    mMeterSCDriver->DestroyDriver();
    mMeterGRDriver->DestroyDriver();
    mGateHub->UnregisterAndDeleteLater();
    mSelectHub->UnregisterAndDeleteLater();
    mFilterHub->UnregisterAndDeleteLater();
}

QObject* cGateBackend::meterGateSCDriverObject() const { return mMeterSCDriver; }
QObject* cGateBackend::meterGateGRDriverObject() const { return mMeterGRDriver; }
QObject* cGateBackend::sideChainPEQBackend() const { return mSideChainFilter; }

int cGateBackend::Channel() const
{
    if (mInput)
        return mInput->channelNumber();
    return mZone ? mZone->channelNumber() : 0;
}

int cGateBackend::OwnKind() const { return mInput ? nSideChainSource::INPUT : nSideChainSource::ZONE; }

void cGateBackend::RecreateLinks()
{
    // The unit has gates on its inputs only; a right half's are its left partner's.
    if (mRetired || !mInput || mInput->isStereoRHS())
        return;
    int const number = Channel() + 1;
    char object[NAME_SIZE];
    std::snprintf(object, sizeof object, "Gate Input Channel %02d - Intermediate", number);
    mGateHub->Retarget(mSystemManager.ConnectedUnitPath(object), false);
    std::snprintf(object, sizeof object, "SC Select Gate, Input Channel %02d - Intermediate", number);
    mSelectHub->Retarget(mSystemManager.ConnectedUnitPath(object), false);
    std::snprintf(object, sizeof object, "SCF Gate, Input Channel %02d - Intermediate", number);
    mFilterHub->Retarget(mSystemManager.ConnectedUnitPath(object), false);
}

QString cGateBackend::sideChainSourceString() const
{
    if (!mSideChainSourceDriver)
        return QString();
    QList<int> const source = mSideChainSourceDriver->value();
    bool valid = true;
    QString const text = nSideChainSource::Text(mSystemManager, source, OwnKind(), Channel(), &valid);
    if (!valid && source.size() >= 2)
        TRACE_ERR("%s %d: Gate for SideChainSelectDriver received bad data: Channel Type %d, Channel Number %d",
                  mInput ? "INPUT" : "ZONE", Channel(), source.at(0), source.at(1));
    return text;
}

cGridSelectionTabsBackend* cGateBackend::createSideChainSelectGrid()
{
    QString const title = QStringLiteral("Side Chain Source for %1 %2 Gate")
                              .arg(mInput ? QStringLiteral("Input") : QStringLiteral("Zone"))
                              .arg(Channel() + 1);
    return nSideChainSource::CreatePicker(mSystemManager, this, title, OwnKind(), Channel(),
                                          mSideChainSourceDriver ? mSideChainSourceDriver->value() : QList<int>());
}

void cGateBackend::gridItemChosen(int, int param1, int param2)
{
    if (!nSideChainSource::IsOnUnit(mSystemManager, param2, param1)) {
        TRACE_ERR("%s %d: gate key source type %d, channel %d is not on the unit; ignored", mInput ? "INPUT" : "ZONE",
                  Channel(), param2, param1);
        return;
    }
    if (mSideChainSourceDriver)
        mSideChainSourceDriver->setValue({param2, param1});
}
