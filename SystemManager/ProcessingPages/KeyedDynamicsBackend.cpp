/*
 * Carries what the keyed dynamics blocks of a channel strip share: named parameter hubs, two
 * history meters, the key filter view and the choice of key source. A derived class calls the Make
 * methods while it is constructed, then Retarget for each hub whenever MayLink allows it. The
 * owning strip, an input or a zone, supplies the channel number and the wording of names. Each hub
 * made is remembered in one list, from which Retire lets them all go, at the latest in the
 * destructor.
 */
#include "SystemManager/ProcessingPages/KeyedDynamicsBackend.h"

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
constexpr UWORD SELECT_HUB_PARAMETERS = 1;
constexpr UWORD KEY_SOURCE = 0x1000;

// The key filter's ranges are the same on every keyed block.
constexpr UWORD BAND_PASS_MIN = 16791, BAND_PASS_MAX = 53226;   // 50 Hz .. 12 kHz
// Frequencies are logarithmic, about 4608 steps per octave: 5 kHz lies 7.966 octaves above 20 Hz,
// and 10699 + 7.966 x 4608 is about 47406.
constexpr UWORD HPF_MIN = 10699, HPF_MAX = 47406;               // 20 Hz .. 5 kHz
constexpr UWORD LPF_MIN = 22611, LPF_MAX = 56622;               // 120 Hz .. 20 kHz

constexpr GAIN SC_METER_BOTTOM = -12288;   // -48 dB
// Meter levels have 256 steps per dB, so -25 dB is -6400, the level that the history draws at its
// full height.
constexpr GAIN GR_METER_BOTTOM = -6400;    // -25 dB
constexpr GAIN METER_TOP = 0;
constexpr GAIN METER_ATTACK = 32767;
constexpr GAIN METER_DECAY = -768;

constexpr int NAME_SIZE = 128;
} // namespace

// An input takes precedence: a zone passed along with it is dropped. The block name is kept as a
// pointer, so it must outlive this object, as a string literal does.
cKeyedDynamicsBackend::cKeyedDynamicsBackend(cSystemManager& systemManager, cInputChannelBackend* input,
                                             cZoneChannelBackend* zone, char const* block)
    : QObject(nullptr), mSystemManager(systemManager), mInput(input), mZone(input ? nullptr : zone), mBlock(block)
{
    // The object has no parent, so without this the QML engine could take ownership of it and
    // delete it while C++ still uses it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    if (!input && !zone)
        TRACE_ERR("A %s backend without its strip links nothing", block);
}

cKeyedDynamicsBackend::~cKeyedDynamicsBackend()
{
    // The filter view reads the hubs' drivers: it goes before them.
    delete mSideChainFilter;
    mSideChainFilter = nullptr;
    // Does nothing if the owner has retired the block already. The meters are children of this
    // object, so QObject's destructor deletes them afterwards.
    Retire();
}

// The format must take a string and then an int. With kindWord the string is "Input" or "Zone",
// otherwise "I" or "Z": the first input's gate hub becomes "SM Gate Intermediate I 1".
cParamHub* cKeyedDynamicsBackend::MakeHub(char const* format, bool kindWord, UWORD parameters)
{
    char const* const kind = kindWord ? (IsInput() ? "Input" : "Zone") : (IsInput() ? "I" : "Z");
    char name[NAME_SIZE];
    std::snprintf(name, sizeof name, format, kind, Channel() + 1);
    auto* hub = new cParamHub(name, nullptr, parameters);
    mHubs.append(hub);
    return hub;
}

// Without link the meters still exist for QML to bind to, but are connected to no source here.
void cKeyedDynamicsBackend::MakeMeters(char const* scName, char const* grName, bool link, UWORD scMeter,
                                       UWORD grMeter)
{
    int const channel = Channel();
    char const* const meterFormat = IsInput() ? "SM Input Meter %s %02d" : "SM Zone Meter %s %02d";
    char name[NAME_SIZE];
    std::snprintf(name, sizeof name, meterFormat, scName, channel + 1);
    mMeterSCDriver = new cHistoryMeterDriver(name, SC_METER_BOTTOM, METER_TOP, METER_ATTACK, METER_DECAY, false,
                                             cQtSignalSlotMeterDriver::NO_BALLISTICS, this);
    std::snprintf(name, sizeof name, meterFormat, grName, channel + 1);
    mMeterGRDriver = new cHistoryMeterDriver(name, GR_METER_BOTTOM, METER_TOP, METER_ATTACK, METER_DECAY, false,
                                             cQtSignalSlotMeterDriver::BALLISTICS, this);
    mMeterGRDriver->SetGainReductionMeter();
    if (!link)
        return;
    // Meter numbers count channels from 0 while names count from 1: with a base of 4424, channel 5
    // is named 06 and links to 4429.
    mMeterSCDriver->Link(METERING_REPEATER_APP_NAME, static_cast<UWORD>(scMeter + channel), false);
    mMeterGRDriver->Link(METERING_REPEATER_APP_NAME, static_cast<UWORD>(grMeter + channel), false);
}

void cKeyedDynamicsBackend::MakeSelectHub(char const* format)
{
    mSelectHub = MakeHub(format, true, SELECT_HUB_PARAMETERS);
    // The driver holds two values, the source's channel type and then its channel number; the
    // text, the picker and gridItemChosen all rely on that order.
    mSideChainSourceDriver = mSelectHub->MultiUBYTEDriverForParam(KEY_SOURCE, 2);
    if (mSideChainSourceDriver)
        connect(mSideChainSourceDriver, &cParamHubMultiValDriver::valueChanged, this,
                &cKeyedDynamicsBackend::sideChainSourceStringChanged);
    // The text depends on channel names and stereo pairing too, so it can change while the chosen
    // source stays the same.
    connect(&mSystemManager, &cSystemManager::anyChannelChangedNameOrStereoStatus, this,
            &cKeyedDynamicsBackend::sideChainSourceStringChanged);
}

void cKeyedDynamicsBackend::MakeKeyFilter(cParamHub& hub, sKeyFilterParameters const& p)
{
    cParamHubCCDriver* hpfFreq = hub.CCDriverForParam(p.hpfFreq, HPF_MIN, HPF_MAX, false, false);
    cParamHubCCDriver* lpfFreq = hub.CCDriverForParam(p.lpfFreq, LPF_MIN, LPF_MAX, false, false);
    cParamHubCCDriver* bandPassFreq = hub.CCDriverForParam(p.bandPassFreq, BAND_PASS_MIN, BAND_PASS_MAX, false, false);
    cParamHubUBYTEDriver* hpfType = hub.UBYTEDriverForParam(p.hpfType);
    cParamHubUBYTEDriver* lpfType = hub.UBYTEDriverForParam(p.lpfType);
    cParamHubBoolDriver* bandPassEnable = hub.BoolDriverForParam(p.bandPassEnable);
    cParamHubBoolDriver* bypass = hub.BoolDriverForParam(p.bypass);
    // Made without a parent, so the destructor has to delete it.
    mSideChainFilter = new cSideChainPEQDriverInterface();
    mSideChainFilter->CreateConnections(hpfFreq, lpfFreq, bandPassFreq, hpfType, lpfType, bandPassEnable, bypass);
}

// Ends the block's network side but leaves the object itself alive. The flag lets the hubs be
// unregistered only once, although their pointers stay in the list, and makes MayLink refuse from
// then on.
void cKeyedDynamicsBackend::Retire()
{
    if (mRetired)
        return;
    mRetired = true;
    if (mMeterSCDriver)
        mMeterSCDriver->DestroyDriver();
    if (mMeterGRDriver)
        mMeterGRDriver->DestroyDriver();
    for (cParamHub* hub : mHubs)
        hub->UnregisterAndDeleteLater();
}

QObject* cKeyedDynamicsBackend::sideChainPEQBackend() const { return mSideChainFilter; }

cChannelStripBackend const* cKeyedDynamicsBackend::Owner() const
{
    if (mInput)
        return mInput;
    return mZone;
}

// Falls back to 0 without a strip, so names can still be built.
int cKeyedDynamicsBackend::Channel() const
{
    cChannelStripBackend const* owner = Owner();
    return owner ? owner->channelNumber() : 0;
}

int cKeyedDynamicsBackend::OwnKind() const { return IsInput() ? nSideChainSource::INPUT : nSideChainSource::ZONE; }

// The right half of a stereo pair is refused because the left half's objects serve both.
bool cKeyedDynamicsBackend::MayLink() const
{
    cChannelStripBackend const* owner = Owner();
    return !mRetired && owner && !owner->isStereoRHS();
}

// Checks nothing itself: callers ask MayLink first, since a retired hub must not be pointed
// anywhere.
void cKeyedDynamicsBackend::Retarget(cParamHub* hub, char const* format)
{
    char object[NAME_SIZE];
    std::snprintf(object, sizeof object, format, Channel() + 1);
    hub->Retarget(mSystemManager.ConnectedUnitPath(object), false);
}

QString cKeyedDynamicsBackend::sideChainSourceString() const
{
    if (!mSideChainSourceDriver)
        return QString();
    QList<int> const source = mSideChainSourceDriver->value();
    bool valid = true;
    QString const text = nSideChainSource::Text(mSystemManager, source, OwnKind(), Channel(), &valid);
    // The size check keeps the trace from reading entries that a short list does not have.
    if (!valid && source.size() >= 2)
        TRACE_ERR("%s %d: %s for SideChainSelectDriver received bad data: Channel Type %d, Channel Number %d",
                  IsInput() ? "INPUT" : "ZONE", Channel(), mBlock, source.at(0), source.at(1));
    return text;
}

cGridSelectionTabsBackend* cKeyedDynamicsBackend::createSideChainSelectGrid()
{
    QString const title = QStringLiteral("Side Chain Source for %1 %2 %3")
                              .arg(IsInput() ? QStringLiteral("Input") : QStringLiteral("Zone"))
                              .arg(Channel() + 1)
                              .arg(QLatin1String(mBlock));
    // Without a source driver the picker gets an empty list as the current choice.
    return nSideChainSource::CreatePicker(mSystemManager, this, title, OwnKind(), Channel(),
                                          mSideChainSourceDriver ? mSideChainSourceDriver->value() : QList<int>());
}

// The grid delivers the channel number in param1 and the type in param2, the reverse of the
// driver's order. Channel 4 of type INPUT arrives as (4, INPUT) and is stored as {INPUT, 4}. A
// source that is not on the unit leaves the current one in place.
void cKeyedDynamicsBackend::gridItemChosen(int, int param1, int param2)
{
    if (!nSideChainSource::IsOnUnit(mSystemManager, param2, param1)) {
        TRACE_ERR("%s %d: %s key source type %d, channel %d is not on the unit; ignored", IsInput() ? "INPUT" : "ZONE",
                  Channel(), QByteArray(mBlock).toLower().constData(), param2, param1);
        return;
    }
    if (mSideChainSourceDriver)
        mSideChainSourceDriver->setValue({param2, param1});
}
