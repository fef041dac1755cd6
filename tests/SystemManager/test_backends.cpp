// The unit's backends: built for a real offline unit in this process, completed by the unit's
// first PSU answer and the strips' links, and taken down to nothing of ours.
#include "ConnectedUnitFixture.h"
#include "OfflineUnit.h"

#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"

#include <QCoreApplication>
#include <QMetaProperty>
#include <QSet>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace test_backends {

namespace
{

using cTestSystemManager = cConnectingSystemManager;

int Inputs(nZRXUnitType::eZRXUnitType type)
{
    return type == nZRXUnitType::ZRX_64_BRINDLET ? 64 : type == nZRXUnitType::ZRX_32_TOVEMARK ? 32 : 16;
}

// Properties of the system manager that outlive a connection (or belong to another part).
QSet<QByteArray> const PERMANENT_OBJECT_PROPERTIES = {
    "availableUnitsForConnection", "availableRecentUnits", "availableUnitsExcludingRecent", "inputChannelBackends",
    "zoneChannelBackends", "groupBackends", "updaterBackend", "xoverGraphBackend", "libraryManager",
    "currentUserPermissions", "userProfileManager"};

// Every per-connection object property of the system manager with its value.
QMap<QByteArray, QObject*> BackendProperties(QObject const& object)
{
    QMap<QByteArray, QObject*> values;
    QMetaObject const* meta = object.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        QMetaProperty const property = meta->property(i);
        if (!(QMetaType::typeFlags(property.userType()) & QMetaType::PointerToQObject))
            continue;
        if (PERMANENT_OBJECT_PROPERTIES.contains(property.name()))
            continue;
        values.insert(property.name(), property.read(&object).value<QObject*>());
    }
    return values;
}

class cBackendsTest : public cConnectedUnitFixture<cTestSystemManager>
{
protected:
    // An offline unit of the type built here, the system manager connecting to it.
    void BuildUnit(nZRXUnitType::eZRXUnitType type, int expanderReturns = 0, int aecChannels = 0)
    {
        ASSERT_TRUE(cConnectedUnitFixture::BuildUnit(type));
        mUnitNames = nOfflineUnit::RegisteredNames();
        TSM().PretendConnecting(mUnit, type, Inputs(type), Inputs(type), expanderReturns, aecChannels);
    }

    QStringList mUnitNames;
};

// The network objects the build makes of its own.
QSet<QString> const OWN_OBJECT_NAMES = {
    "SM Meter Repeater",       "SM Mixer Hub",         "SM Mix Mixer Hub",          "SM ExpRet Mixer Hub",
    "SM Input Names and Colours", "SM Zone Names and Colours", "SM Group Names and Colours",
    "SM PortB Socket Type",    "SM Output Polarity",   "SM Clock Source Selector",  "SM Audio Sync Lock",
    "SM Channel Mapper Manager", "SM DELAY SETTINGS HUB", "SM Priority Ducker Hub",  "SM PSUStatus Hub",
    "SM Assigns Hub",          "SM Email Notification Backend", "SM DateTime Manager", "SM Scene Manager",
    "SM Scheduled Event Manager", "SM Audio Playback", "SM Audio Playback Uploader",
    // The show files' custom-controller transfers.
    "SM CC Config Transfer Client",
    // The I/O grid's popup hubs.
    "SM IO PopupMicPre Hub", "SM IO PopupSRCBypass Hub", "SM IO PopupDigOut Hub"};

QSet<QString> NameSet(QStringList const& names) { return QSet<QString>(names.begin(), names.end()); }

// The network objects each input strip and each zone strip makes of its own (its drivers,
// hubs and compressor; a zone without crossover ways has no way delays). The units here have as
// many mixes as inputs.
// (A zone limiter's meters are named once its zone is one of the unit's zones: the first `zones`.)
QSet<QString> StripObjectNames(int inputs, int zones)
{
    QSet<QString> names;
    for (int n = 1; n <= inputs; ++n) {
        QString const two = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        for (char const* format :
             {"SM Zone Meter PostExtIn %1", "SM Zone Meter PostMatrix %1", "SM Zone Meter PostPEQ %1",
              "SM Zone Meter PostComp %1", "SM Zone Meter PostFader %1", "SM Zone Meter PostLimiter %1",
              "SM Zone Meter PostGeq %1", "SM Zone Meter CompSC %1", "SM Zone Meter CompGR %1",
              "SM Zone Delay Bypass %1", "SM Zone Delay Value %1", "SM XOver Inter Hub %1",
              "SM XOver Levels Hub %1", "SM PEQ HUB ZN %1", "SM PEQ WORDS ZN %1", "SM PEQ INTERFACE Zone %1"})
            names.insert(QString::fromLatin1(format).arg(two));
        for (char const* format : {"SM Zone Meter LimiterIn %1", "SM Zone Meter LimiterInRHS %1",
                                   "SM Zone Meter LimiterOut %1", "SM Zone Meter LimiterOutRHS %1",
                                   "SM Zone Meter LimiterGR %1", "SM Zone Meter LimiterGRRHS %1"})
            if (n <= zones)
                names.insert(QString::fromLatin1(format).arg(two));
        for (char const* format : {"SM Comp Intermediate Z %1", "SM CompSCSelect Inter Hub Zone %1",
                                   "SM Insert Intermediate Zone %1", "SM Zone Limiter Inter Hub %1"})
            names.insert(QString::fromLatin1(format).arg(n));
        for (int way = 1; way <= 4; ++way)   // the ways' limiters, whether the zone has ways or not
            names.insert(QStringLiteral("SM ZoneXOver Limiter Inter Hub %1 %2").arg(n).arg(way));
        // The source selector; an active zone's noise compensator hub and meters, made when the
        // connection shows the zone.
        names.insert(QStringLiteral("SM Source Select Ctlr %1").arg(two));
        if (n <= zones)
            for (char const* format : {"SM Ambient Comp Hub %1", "SM Ambient Comp Ambient Meter %1", "SM Ambient Comp Gap Meter %1"})
                names.insert(QString::fromLatin1(format).arg(n));
    }
    for (int n = 1; n <= inputs; ++n) {
        QString const two = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        for (char const* format :
             {"SM Input MicPreHub %1", "SM Input SRCBypass %1", "SM Input Polarity %1", "SM Input Trim %1",
              "SM Input Delay Bypass %1", "SM Input Delay Value %1", "SM Input Meter PostPEQ %1",
              "SM Input Meter PostDigAtt %1", "SM Input Meter PostComp %1", "SM Input Meter PostDelay %1",
              "SM Input Meter PostFader %1", "SM Input StereoImage Width %1", "SM Input StereoImage Mode %1",
              "SM Input Meter CompSC %1", "SM Input Meter CompGR %1", "SM Input %1 Direct Out Level",
              "SM Input Meter GateSC %1", "SM Input Meter GateGR %1", "SM PEQ HUB IP %1",
              "SM PEQ WORDS IP %1", "SM PEQ INTERFACE Input %1"})
            names.insert(QString::fromLatin1(format).arg(two));
        for (char const* format : {"SM Comp Intermediate I %1", "SM CompSCSelect Inter Hub Input %1",
                                   "SM Insert Intermediate Input A %1", "SM Insert Intermediate Input B %1",
                                   "SM Gate Intermediate I %1", "SM GateSCSelect Inter Hub Input %1",
                                   "SM GateSCFilter Inter Hub Input %1"})
            names.insert(QString::fromLatin1(format).arg(n));
    }
    return names;
}

// The network objects of the analyser, metering ballistics, signal generator, monitoring and
// port-B backends, and of each zone strip's five EQ slots (the zone's and its four ways': hub,
// graph driver, reset seek object), and the two output meters of each configured zone.
QSet<QString> PageObjectNames(int strips, int zones, int aecChannels)
{
    QSet<QString> names = {"SM Monitoring",          "SM Monitor Mute Driver",    "SM Monitor Level Driver",
                           "SM RTA Meter Combined",  "RTA Meter Peak Band",       "SM MeterBallistics Hub",
                           "SM MeterBallistics SeekObject", "SM SigGen Hub",      "SM SigGen Meter",
                           "SM AMM MANAGER BACKEND HUB", "SM ChromMeter Hub",     "SM ChromMeter SeekObject",
                           "SM Copy Reset",          "SM Global Direct Out Follow DCA",
                           "SM Global Direct Out Follow Fader", "SM Global Direct Out Follow Mute",
                           "SM Global Direct Out Source", "SM PORTB BACKEND", "SM IPC Status Hub",
                           "Front Panel Brightness Hub", "SM SSLMIDI Backend", "SM IPC Unit Manager", "SM Internal GPIO Manager",
                           "SM Controller Copy Paste"};
    for (int c = 1; c <= aecChannels; ++c) {
        QString const two = QStringLiteral("%1").arg(c, 2, 10, QLatin1Char('0'));
        names << QStringLiteral("SM AEC CHANNEL BACKEND HUB %1").arg(c) << QStringLiteral("SM AEC Meter Send %1").arg(two)
              << QStringLiteral("SM AEC Meter Return %1").arg(two);
    }
    for (int band = 1; band <= 31; ++band) {
        QString const two = QStringLiteral("%1").arg(band, 2, 10, QLatin1Char('0'));
        names << QStringLiteral("SM RTA Meter L %1").arg(two) << QStringLiteral("SM RTA Meter R %1").arg(two);
    }
    for (int n = 1; n <= strips; ++n) {
        QString const two = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        names << QStringLiteral("SM GEQ Hub Zone %1").arg(two) << QStringLiteral("SM GEQ Graph Driver %1").arg(two)
              << QStringLiteral("SM Reset GEQ %1").arg(two) << QStringLiteral("SM PEQ INTERFACE ZN SEC %1").arg(two)
              << QStringLiteral("SM PEQ HUB ZN SEC %1").arg(two) << QStringLiteral("SM PEQ WORDS ZN SEC %1").arg(two);
        if (n <= zones)
            names << QStringLiteral("SM Zone Meter GEQ %1").arg(two) << QStringLiteral("SM Zone Meter GEQRHS %1").arg(two);
        // A crossover way's EQ slot is made when first asked for: the case asks zone 1's.
        for (int way = 1; way <= 4 && n == 1; ++way) {
            QString const w = QStringLiteral("%1").arg(way, 2, 10, QLatin1Char('0'));
            names << QStringLiteral("SM GEQ Hub Zone %1 XO%2").arg(two, w)
                  << QStringLiteral("SM GEQ Graph Driver %1 XO%2").arg(two, w)
                  << QStringLiteral("SM Reset GEQ %1 XO %2").arg(two, w)
                  << QStringLiteral("SM PEQ INTERFACE XO %1 %2").arg(w, two)
                  << QStringLiteral("SM PEQ HUB ZN SEC XO %1 %2").arg(w, two)
                  << QStringLiteral("SM PEQ WORDS ZN SEC XO %1 %2").arg(w, two);
        }
    }
    return names;
}

// The mixer hub's drivers: one assign switch per crosspoint, per input strip its fader, mute
// and total gain, per zone strip its fader, mute, total gain and balance, the 32 group
// memberships of every input and zone (a strip's group assignments are the assigns hub's
// drivers of the same parameters), the scene crossfade time of every input, mix and group,
// and each control group's fader and mute.
int MixerHubDrivers(int inputs, int mixes)
{
    return inputs * mixes + inputs * 3 + mixes * 4 + 32 * (inputs + mixes) + (inputs + mixes + 32) + 2 * 32;
}

// ---- running each offline unit type: completion, counts, bounds, clearing

class cBackendsPerType : public cAppCoreFixture, public ::testing::WithParamInterface<nZRXUnitType::eZRXUnitType>
{
protected:
    bool WithDiscovery() const override { return false; }
};

TEST_P(cBackendsPerType, OfflineUnitConnectsWithEveryBackendAndClearsToNothingOfOurs)
{
    nZRXUnitType::eZRXUnitType const type = GetParam();
    int const n = Inputs(type);
    QSignalSpy progress(&SM(), &cSystemManager::connectionCompletionPercentChanged);
    SM().RunOffline(type);

    // The unit's first PSU answer lets the strips link; the last input completes.
    ASSERT_TRUE(WaitFor([this] { return SM().connectedToUnit(); }, 60000))
        << "state " << SM().ConnectionState() << ", " << SM().connectionCompletionPercent() << "%, backends "
        << (SM().MixerHub() ? "built" : "not built") << ", builder " << (gSystemBuilder->IsBusy() ? "busy" : "idle");
    EXPECT_EQ(SM().connectionCompletionPercent(), 100);
    EXPECT_GE(progress.count(), 2);
    EXPECT_FALSE(SM().isBusy());
    int const zones = SM().numberOfZones();

    // Counts.
    EXPECT_EQ(SM().inputChannelBackendsModel()->count(), n);
    EXPECT_EQ(SM().zoneChannelBackendsModel()->count(), n);
    EXPECT_EQ(SM().groupBackendsModel()->count(), 32);
    EXPECT_EQ(SM().ZoneInputCrossBackends().size(), n * n);
    EXPECT_EQ(SM().ZoneZoneCrossBackends().size(), n * n);
    int const returns = SM().unitNumberOfExpanderReturns();
    EXPECT_EQ(SM().ZoneExpanderCrossBackends().size(), n * returns);
    ASSERT_NE(SM().aecBackend(), nullptr);
    EXPECT_EQ(SM().aecBackend()->NumberOfChannels(), SM().unitNumberOfAECChannels());
    EXPECT_EQ(SM().MixerHub()->NumberOfDrivers(), MixerHubDrivers(n, n));
    EXPECT_EQ(SM().tavlexStatusBackendUnit() != nullptr, type == nZRXUnitType::ZRX_64_BRINDLET);
    EXPECT_EQ(SM().connectedUnitSupportsMirobus(), type == nZRXUnitType::ZRX_64_BRINDLET);
    EXPECT_FALSE(SM().inputChannelBackendsNoRHS().isEmpty());

    // Bounds and the flat crosspoint layout.
    EXPECT_EQ(SM().inputChannelBackend(n - 1)->channelNumber(), n - 1);
    EXPECT_EQ(SM().inputChannelBackend(n), nullptr);
    EXPECT_EQ(SM().inputChannelBackend(-1), nullptr);
    EXPECT_EQ(SM().zoneChannelBackend(n), nullptr);
    EXPECT_EQ(SM().groupBackend(31)->groupNumber(), 31);
    EXPECT_EQ(SM().groupBackend(32), nullptr);
    EXPECT_EQ(SM().zoneInputCrossBackend(n, 0), nullptr);
    EXPECT_EQ(SM().zoneInputCrossBackend(0, n), nullptr);
    EXPECT_EQ(SM().zoneZoneCrossBackend(0, n), nullptr);
    EXPECT_EQ(SM().zoneExpanderCrossBackend(0, returns), nullptr);
    cZoneInputCrossBackend* x = SM().zoneInputCrossBackend(3, 5);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->zone(), 3);
    EXPECT_EQ(x->input(), 5);
    EXPECT_EQ(x->ZonePartner(), SM().zoneInputCrossBackend(2, 5));
    EXPECT_EQ(SM().zoneInputCrossBackend(2, 5)->ZonePartner(), x);
    EXPECT_EQ(SM().zoneInputCrossBackend(3, 4)->ZonePartner(), SM().zoneInputCrossBackend(2, 4));
    EXPECT_EQ(SM().zoneZoneCrossBackend(2, 7)->toZone(), 2);
    EXPECT_EQ(SM().zoneZoneCrossBackend(2, 7)->fromZone(), 7);
    EXPECT_EQ(SM().inputChannelBackend(5)->LeftOfPair(), SM().inputChannelBackend(4));
    EXPECT_EQ(SM().inputChannelBackend(4)->LeftOfPair(), nullptr);

    // Every per-connection property is set (but the ones this unit has none of).
    QMap<QByteArray, QObject*> const built = BackendProperties(SM());
    for (auto it = built.cbegin(); it != built.cend(); ++it)
        if (it.key() != "frontPanelBackend" && it.key() != "tavlexStatusBackendUnit" && it.key() != "aecBackend")
            EXPECT_NE(it.value(), nullptr) << it.key().constData();
    // Zone 1's way slots, made now, go with the rest; no other zone's are made.
    for (int way = 0; way < 4; ++way)
        ASSERT_NE(SM().zoneChannelBackend(0)->GEQForm(way), nullptr) << way;
    QSet<QString> const connectedNames = NameSet(nOfflineUnit::RegisteredNames());
    EXPECT_FALSE(connectedNames.contains(QStringLiteral("SM GEQ Hub Zone 02 XO01")));
    for (QString const& name : OWN_OBJECT_NAMES)
        EXPECT_TRUE(connectedNames.contains(name)) << name.toStdString();

    // Clearing: every backend property null, the lists empty, exactly our objects gone.
    ASSERT_TRUE(WaitFor([] { return !gSystemBuilder->IsBusy(); }, 60000));
    if (cTavlexStatusBackend* expanders = SM().tavlexStatusBackendUnit()) {
        // Linked to the unit's expander port: every slot's record came on sync, none present.
        cSyscallMessagesPollLocker lock;
        for (UBYTE slot = 0; slot < cTavlexStatusManager::SLOTS; ++slot)
            EXPECT_TRUE(expanders->IsDeviceStatusKnown(slot)) << int(slot);
        EXPECT_FALSE(expanders->hasConnections());
    }
    int const aecChannels = SM().unitNumberOfAECChannels();
    SM().ClearModels();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QMap<QByteArray, QObject*> const cleared = BackendProperties(SM());
    for (auto it = cleared.cbegin(); it != cleared.cend(); ++it)
        EXPECT_EQ(it.value(), nullptr) << it.key().constData();
    EXPECT_TRUE(SM().inputChannelBackendsNoRHS().isEmpty());
    EXPECT_TRUE(SM().zoneChannelBackendsNoRHS().isEmpty());
    EXPECT_EQ(SM().inputChannelBackendsModel()->count(), 0);
    EXPECT_EQ(SM().groupBackendsModel()->count(), 0);
    EXPECT_TRUE(SM().ZoneInputCrossBackends().isEmpty());
    EXPECT_TRUE(SM().ZoneZoneCrossBackends().isEmpty());
    EXPECT_EQ(SM().inputChannelBackend(0), nullptr);
    EXPECT_EQ(SM().zoneInputCrossBackend(0, 0), nullptr);
    EXPECT_EQ(SM().MeterRepeater(), nullptr);
    QSet<QString> const gone = connectedNames - NameSet(nOfflineUnit::RegisteredNames());
    QSet<QString> ours = OWN_OBJECT_NAMES + StripObjectNames(n, zones) + PageObjectNames(n, zones, aecChannels);
    // The 64-channel unit's own expander port has its status page's object.
    if (type == nZRXUnitType::ZRX_64_BRINDLET)
        ours << QStringLiteral("SM TAVLEX BACKEND UNIT");
    QStringList left = (ours - gone).values(), extra = (gone - ours).values();
    left.sort();
    extra.sort();
    EXPECT_TRUE(left.isEmpty()) << "still registered: " << left.join(", ").toStdString();
    EXPECT_TRUE(extra.isEmpty()) << "cleared but not ours: " << extra.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(UnitTypes, cBackendsPerType,
                         ::testing::Values(nZRXUnitType::ZRX_64_BRINDLET, nZRXUnitType::ZRX_32_TOVEMARK,
                                           nZRXUnitType::ZRX_16_DUNMOLE));

// ---- a unit with expander returns and echo cancellers, built on a unit made here

TEST_F(cBackendsTest, ExpanderAndAECBackendsAndConfirmedDriversLeaveOnlyTheUnitsObjects)
{
    // The ZRX-32 carries the echo-canceller module (its channels' objects are the unit's).
    BuildUnit(nZRXUnitType::ZRX_32_TOVEMARK, 12, 12);
    SM().CreateStripsAndBanks();
    ASSERT_TRUE(WaitFor([this] { return SM().connectedToUnit(); }, 60000));

    EXPECT_NE(SM().aecBackend(), nullptr);
    EXPECT_EQ(SM().ZoneExpanderCrossBackends().size(), 32 * 12);
    cZoneExpanderCrossBackend* e = SM().zoneExpanderCrossBackend(3, 11);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->zone(), 3);
    EXPECT_EQ(e->expanderReturn(), 11);
    EXPECT_EQ(SM().zoneExpanderCrossBackend(3, 12), nullptr);

    // Routed crosspoints confirmed get their drivers once, on the hub of their kind.
    cZoneInputCrossBackend* zi = SM().zoneInputCrossBackend(2, 9);
    cZoneZoneCrossBackend* zz = SM().zoneZoneCrossBackend(4, 1);
    zi->assignSwitchDriver()->setValue(true);
    zz->assignSwitchDriver()->setValue(true);
    e->assignSwitchDriver()->setValue(true);
    zi->ConfirmAdditionalDrivers();
    zz->ConfirmAdditionalDrivers();
    e->ConfirmAdditionalDrivers();
    ASSERT_NE(zi->faderDriver(), nullptr);
    cParamHubCCDriver* gain = zi->faderDriver();
    zi->ConfirmAdditionalDrivers();
    EXPECT_EQ(zi->faderDriver(), gain);
    EXPECT_EQ(SM().MixerHub()->DriverOfParam(0x2000 + (9 << 6) + 2), gain);
    EXPECT_EQ(SM().MixerHub()->DriverOfParam(0x4000 + (9 << 6) + 2), zi->muteSwitchDriver());
    EXPECT_EQ(SM().MixerHub()->DriverOfParam(0x6000 + (9 << 6) + 2), zi->totalGainDriver());
    EXPECT_EQ(SM().MixMixerHub()->DriverOfParam(0x2000 + (1 << 6) + 4), zz->faderDriver());
    EXPECT_EQ(SM().ExpanderReturnMixerHub()->DriverOfParam(6144 + 64 * 11 + 3), e->faderDriver());
    EXPECT_EQ(SM().ExpanderReturnMixerHub()->DriverOfParam(10240 + 64 * 11 + 3), e->muteSwitchDriver());
    EXPECT_EQ(gain->min(), 17408);
    EXPECT_EQ(gain->max(), 35328);

    ASSERT_TRUE(WaitForBuilder());
    SM().ClearModels();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(SM().aecBackend(), nullptr);
    EXPECT_TRUE(SM().ZoneExpanderCrossBackends().isEmpty());
    EXPECT_EQ(nOfflineUnit::RegisteredNames(), mUnitNames);
}

// ---- the order in which QML hears of the backends

// Writes down, in order, every notify signal of the system manager's properties it is told
// of (the name of the property it announces).
class cNotifyRecorder : public QObject
{
    Q_OBJECT
public:
    explicit cNotifyRecorder(QObject& object)
    {
        QMetaObject const* meta = object.metaObject();
        int const slot = metaObject()->indexOfSlot("Notified()");
        for (int i = 0; i < meta->propertyCount(); ++i) {
            QMetaProperty const property = meta->property(i);
            if (!property.hasNotifySignal() || mNames.contains(property.notifySignalIndex()))
                continue;
            mNames.insert(property.notifySignalIndex(), property.notifySignal().name());
            QMetaObject::connect(&object, property.notifySignalIndex(), this, slot);
        }
    }
    QStringList mHeard;

public slots:
    void Notified() { mHeard << QString::fromLatin1(mNames.value(senderSignalIndex())); }

private:
    QMap<int, QByteArray> mNames;
};

// The backends are announced while they are built and cleared in the order the pages have
// always seen them (a page that follows one backend may read another announced before it).
TEST_F(cBackendsTest, BackendsAreAnnouncedInTheirBuildAndClearOrder)
{
    // The 32-channel unit has a front panel (made on demand) and no expander status of its own.
    BuildUnit(nZRXUnitType::ZRX_32_TOVEMARK, 0, 8);
    QStringList const buildOrder = {
        "copyResetBackendChanged", "dateTimeManagerChanged", "ipcHubChanged", "internalGPIOManagerChanged",
        "ipcPopoutManagerChanged", "audioPlaybackBackendChanged", "sceneManagerChanged",
        "scheduledEventsManagerChanged", "emailNotificationBackendChanged", "clockSourceSelectorDriverChanged",
        "audioSyncLockDriverChanged", "signalGeneratorBackendChanged", "sceneCrossfadeBackendChanged",
        "delaySettingsUnitInputDriverChanged", "delaySettingsUnitZoneDriverChanged",
        "delaySettingsUnitXOverDriverChanged", "delaySettingsTemperatureDriverChanged", "monitorPointInfoChanged",
        "chromaticMeterBackendChanged", "vevMIDIBackendChanged", "portBBackendChanged",
        "tavlexStatusBackendUnitChanged", "rtaBackendChanged", "ammManagerBackendChanged",
        "directOutFormBackendChanged", "aecBackendChanged", "meteringBallisticsBackendChanged", "ioGridChanged",
        "assignGridChanged", "selectedInputChanged", "selectedGroupChanged"};
    QStringList const clearOrder = {
        "frontPanelBackendChanged", "ammManagerBackendChanged", "aecBackendChanged", "directOutFormBackendChanged",
        "rtaBackendChanged", "portBBackendChanged", "vevMIDIBackendChanged",
        "emailNotificationBackendChanged", "meteringBallisticsBackendChanged", "chromaticMeterBackendChanged",
        "monitorPointInfoChanged", "delaySettingsUnitInputDriverChanged", "delaySettingsUnitZoneDriverChanged",
        "delaySettingsUnitXOverDriverChanged", "delaySettingsTemperatureDriverChanged", "ipcHubChanged",
        "internalGPIOManagerChanged", "ipcPopoutManagerChanged", "audioPlaybackBackendChanged",
        "sceneManagerChanged", "scheduledEventsManagerChanged", "dateTimeManagerChanged",
        "clockSourceSelectorDriverChanged", "audioSyncLockDriverChanged", "signalGeneratorBackendChanged",
        "sceneCrossfadeBackendChanged", "ioGridChanged", "assignGridChanged", "copyResetBackendChanged",
        "inputChannelBackendsNoRHSChanged", "zoneChannelBackendsNoRHSChanged"};

    {
        // Only the build itself: what the connection's progress and the unit's answers
        // announce comes later, from the event loop.
        cNotifyRecorder recorder(SM());
        SM().CreateStripsAndBanks();
        EXPECT_EQ(recorder.mHeard, buildOrder);
    }
    SM().createFrontPanelBackend();
    ASSERT_NE(SM().frontPanelBackend(), nullptr);
    ASSERT_TRUE(WaitForBuilder());
    cNotifyRecorder recorder(SM());
    SM().ClearModels();
    EXPECT_EQ(recorder.mHeard, clearOrder);
}

// A row that shared its place in the teardown with another would be retired in whichever
// order the table happens to list them: every row that retires has a place of its own.
TEST(UnitBackendTable, EveryRowThatRetiresHasAPlaceOfItsOwnInTheTeardown)
{
    QMap<int, QString> places;
    for (cSystemManager::sUnitBackendRow const& row : cSystemManager::UnitBackends()) {
        ASSERT_NE(row.name, nullptr);
        EXPECT_TRUE(row.make || row.link || row.retire) << row.name;
        if (!row.retire) {
            EXPECT_EQ(row.retireOrder, 0) << row.name;
            continue;
        }
        EXPECT_GT(row.retireOrder, 0) << row.name;
        EXPECT_FALSE(places.contains(row.retireOrder))
            << row.name << " and " << places.value(row.retireOrder).toStdString() << " share " << row.retireOrder;
        places.insert(row.retireOrder, QString::fromLatin1(row.name));
    }
    std::vector<cSystemManager::sUnitBackendRow const*> const order = cSystemManager::UnitBackendsInRetireOrder();
    ASSERT_EQ(order.size(), std::size_t(places.size()));
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(order[i - 1]->retireOrder, order[i]->retireOrder);
}

// ---- a unit that reports more channels than the hubs have room for

// (A unit with 64 inputs' objects: every strip built links to its own.)
TEST_F(cBackendsTest, ReportedCountsAboveTheHubsRoomBuildSixtyFourAndStillComplete)
{
    BuildUnit(nZRXUnitType::ZRX_64_BRINDLET);
    TSM().PretendConnecting(mUnit, nZRXUnitType::ZRX_64_BRINDLET, 80, 70, 0, 0);
    SM().CreateStripsAndBanks();
    ASSERT_TRUE(WaitFor([this] { return SM().connectedToUnit(); }, 60000));

    EXPECT_EQ(SM().inputChannelBackendsModel()->count(), 64);
    EXPECT_EQ(SM().ZoneInputCrossBackends().size(), 64 * 64);
    EXPECT_EQ(SM().MixerHub()->NumberOfDrivers(), MixerHubDrivers(64, 64));
    EXPECT_EQ(SM().AssignsHub()->NumberOfInputs(), 64);
    EXPECT_EQ(SM().AssignsHub()->NumberOfMixes(), 64);
    EXPECT_NE(SM().inputChannelBackend(63), nullptr);
    EXPECT_EQ(SM().inputChannelBackend(64), nullptr);
    EXPECT_EQ(SM().zoneInputCrossBackend(69, 0), nullptr);
    EXPECT_EQ(SM().zoneZoneCrossBackend(0, 64), nullptr);
    cZoneInputCrossBackend* x = SM().zoneInputCrossBackend(5, 63);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->zone(), 5);
    EXPECT_EQ(x->input(), 63);
    EXPECT_EQ(SM().zoneZoneCrossBackend(63, 1)->toZone(), 63);
    EXPECT_EQ(SM().zoneZoneCrossBackend(63, 1)->fromZone(), 1);
}

// ---- progress

TEST_F(cBackendsTest, ProgressFollowsHubMessagesThenInputLinksAndTheLastInputCompletes)
{
    TSM().PretendConnecting(nullptr, nZRXUnitType::ZRX_64_BRINDLET, 64, 64, 0, 0);
    QList<cInputChannelBackend*> strips;
    for (int i = 0; i < 64; ++i)
        strips.append(new cInputChannelBackend(SM(), i, nullptr));

    struct sStep {
        int hubMessages;   // counted before the report
        int input;         // -1: none
        int percent;
        bool connected;
    };
    sStep const steps[] = {
        {7500, -1, 34, false},   // 68 * 7500 / 15000
        {7500, -1, 68, false},   // 15000 messages
        {5000, -1, 68, false},   // more never raise it
        {0, 31, 83, false},      // 68 + 32 * 31 / 64
        {0, 10, 83, false},      // lower: unchanged
        {0, 62, 99, false},      // at most 68 + 31
        {0, 63, 100, true},      // the last input completes, lower ones or not
    };
    for (sStep const& step : steps) {
        for (int m = 0; m < step.hubMessages; ++m)
            SM().ParamHubUpdateCallback();
        if (step.input >= 0)
            SM().NotifyInputChannelLinkCompleted(*strips.at(step.input));
        EXPECT_EQ(SM().connectionCompletionPercent(), step.percent) << step.input;
        EXPECT_EQ(SM().connectedToUnit(), step.connected) << step.input;
    }
    EXPECT_EQ(cParamHub::mUpdateCallback.load(), nullptr);
    EXPECT_EQ(SM().lastConnectedUnits().value(0), QStringLiteral("Offline ZRX-64"));

    // A strip that links once the connection stands completes nothing again.
    QSignalSpy status(&SM(), &cSystemManager::connectionStatusChanged);
    SM().NotifyInputChannelLinkCompleted(*strips.at(63));
    EXPECT_EQ(status.count(), 0);
    qDeleteAll(strips);
    TSM().PretendNotConnected();
}

// ---- patch changes

TEST_F(cBackendsTest, PatchChangesReachTheStripsInsertsAndEchoCancellers)
{
    // The ZRX-32 carries the echo-canceller module; the first 16 inputs and zones are watched.
    BuildUnit(nZRXUnitType::ZRX_32_TOVEMARK, 0, 12);
    SM().CreateStripsAndBanks();
    ASSERT_TRUE(WaitFor([this] { return SM().connectedToUnit(); }, 60000));
    ASSERT_NE(SM().aecBackend(), nullptr);

    // Insert changes per input and zone, and of the echo cancellers, since the last call.
    auto snapshot = [this]() {
        QList<int> counts;
        for (int i = 0; i < 16; ++i)
            counts << SM().inputChannelBackend(i)->InsertChanges();
        for (int z = 0; z < 16; ++z)
            counts << SM().zoneChannelBackend(z)->InsertChanges();
        counts << SM().aecBackend()->InsertChanges();
        return counts;
    };
    constexpr int Z = 16, AEC = 32;   // offsets in the snapshot
    struct sCase {
        int patch, index, source, number, prior, priorNumber;
        QList<int> changed;   // snapshot positions that change by one
    };
    QList<sCase> const cases = {
        {1, 4, 12, 9, 1, 0, {4, 9}},                  // insert return A fed by insert send A of 9
        {2, 5, 6, 0, 1, 0, {5, AEC}},                 // an echo canceller into insert return B
        {2, 5, 1, 0, 6, 0, {5, AEC}},                 // ... and out again
        {3, 2, 14, 6, 14, 8, {Z + 2, Z + 6, Z + 8}},  // zone insert return, new and prior sends
        {8, 0, 12, 11, 13, 12, {11, 12, AEC}},        // echo-canceller input from insert sends
        {0, 40, 0, 1, 0, 0, {}},                      // outside the inputs: nothing
        {1, 0, 12, 99, 13, 200, {0}},                 // sends outside the inputs: skipped
        {7, 3, 14, 99, 12, -1, {}},                   // other patch types, bad numbers
    };
    for (sCase const& c : cases) {
        QList<int> const before = snapshot();
        SM().PatchSourceChangedSlot(c.patch, c.index, c.source, c.number, c.prior, c.priorNumber);
        QList<int> const after = snapshot();
        QList<int> changed;
        for (int k = 0; k < after.size(); ++k)
            if (after.at(k) != before.at(k))
                changed << k;
        EXPECT_EQ(changed, c.changed) << "patch " << c.patch << " index " << c.index;
    }
}

TEST_F(cBackendsTest, PatchChangesFromTheUnitReachTheStripsAndTheManagerRefusesWhatTheUnitLacks)
{
    BuildUnit(nZRXUnitType::ZRX_16_DUNMOLE, 0, 0);
    SM().CreateStripsAndBanks();
    ASSERT_TRUE(WaitFor([this] { return SM().connectedToUnit(); }, 60000));

    // A notice of an input-channel change that the manager's table no longer holds (a later
    // change overtook it) shows the table's source, not the notice's.
    cInputChannelBackend* strip = SM().inputChannelBackend(3);
    sAudioSource const held =
        SM().ChannelMapperManager()->GetSourceForPatch(cChannelMapperBase::INPUT_CHANNEL_PATCH, 3);
    ASSERT_NE(held, sAudioSource(AUDIO_SOURCE_LOCAL_INPUT, 7));
    SM().PatchSourceChangedSlot(0, 3, AUDIO_SOURCE_LOCAL_INPUT, 7, AUDIO_SOURCE_LOCAL_INPUT, 3);
    EXPECT_EQ(strip->Source(), held);
    // A change made on the unit's channel mapper (here by another of its clients) reaches the
    // strip through the manager.
    cChannelMapperDiscovery* other = nullptr;
    {
        cSyscallMessagesPollLocker lock;
        other = new cChannelMapperDiscovery("Test Patch Client", CHANNEL_MAPPER_OBJECT_NAME, 16, 16);
    }
    ASSERT_TRUE(WaitForBuilder());
    sAudioSource table[16];
    for (UWORD i = 0; i < 16; ++i)
        table[i] = other->GetSourceForPatch(cChannelMapperBase::INPUT_CHANNEL_PATCH, i);
    // A source the ZRX-16 has (it refuses local inputs from 8 on, and the manager then shows
    // what the unit holds).
    table[3] = sAudioSource(AUDIO_SOURCE_LOCAL_INPUT, 6);
    other->SendNewPatch(cChannelMapperBase::MethodForPatchType(cChannelMapperBase::INPUT_CHANNEL_PATCH), table, 16);
    EXPECT_TRUE(WaitFor([strip] { return strip->sourceNumber() == 6; }, 5000));
    {
        cSyscallMessagesPollLocker lock;
        delete other;
    }

    // The manager refuses what the unit does not have.
    EXPECT_FALSE(SM().ChannelMapperManager()->SetSourceForPatch(cChannelMapperBase::INPUT_CHANNEL_PATCH, 3,
                                                                sAudioSource(AUDIO_SOURCE_LOCAL_INPUT, 16)));
    EXPECT_FALSE(SM().ChannelMapperManager()->SetSourceForPatch(cChannelMapperBase::INPUT_CHANNEL_PATCH, 16,
                                                                sAudioSource(AUDIO_SOURCE_LOCAL_INPUT, 0)));
    EXPECT_TRUE(SM().ChannelMapperManager()->SetSourceForPatch(cChannelMapperBase::INPUT_CHANNEL_PATCH, 3,
                                                               sAudioSource(AUDIO_SOURCE_LOCAL_INPUT, 2)));
}

// ---- front panel

TEST_F(cBackendsTest, FrontPanelOnlyForTheSmallerUnits)
{
    struct sCase {
        nZRXUnitType::eZRXUnitType type;
        bool made;
        int items;
    };
    sCase const cases[] = {{nZRXUnitType::ZRX_64_BRINDLET, false, 0},
                           {nZRXUnitType::ZRX_32_TOVEMARK, true, 8},
                           {nZRXUnitType::ZRX_16_DUNMOLE, true, 4},
                           {nZRXUnitType::NUMBER_OF_ZRX_UNIT_TYPES, false, 0}};
    for (sCase const& c : cases) {
        TSM().PretendConnecting(nullptr, c.type, 16, 16, 0, 0);
        SM().createFrontPanelBackend();
        cFrontPanelBackend* panel = SM().frontPanelBackend();
        EXPECT_EQ(panel != nullptr, c.made) << c.type;
        SM().createFrontPanelBackend();
        EXPECT_EQ(SM().frontPanelBackend(), panel) << c.type;   // one at a time
        EXPECT_EQ(SM().numberOfFrontPanelSwitchesAndLEDs(), c.items) << c.type;
        SM().clearFrontPanelBackend();
        EXPECT_EQ(SM().frontPanelBackend(), nullptr);
        TSM().PretendNotConnected();
    }
}

// ---- the custom-controller configuration transfer against the unit's server

// One transfer at a time, in either direction; a refused login ends it with one error and no
// file; the unit's file, there or not, is followed through the server's parameter.
TEST_F(cBackendsTest, CustomControllerTransfersRunOneAtATimeAndFollowTheUnitsFile)
{
    QFile::remove(cFileLocations::CustomControllerConfigPath());
    ASSERT_TRUE(BuildAndConnectZRX16());
    cCustomControllerConfigTransferClient* client = SM().CustomControllerConfigClient();
    ASSERT_NE(client, nullptr);
    EXPECT_FALSE(client->unitHasConfig());
    EXPECT_EQ(client->DownloadProgress(), 0.0f);
    EXPECT_EQ(client->UploadProgress(), 0.0f);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString const file = folder.filePath(QStringLiteral("CustomControllerConfig.xml"));
    QSignalSpy downloadError(client, &cCustomControllerConfigTransferClient::downloadError);
    QSignalSpy downloadComplete(client, &cCustomControllerConfigTransferClient::downloadComplete);
    QSignalSpy uploadError(client, &cCustomControllerConfigTransferClient::uploadError);
    QSignalSpy uploadComplete(client, &cCustomControllerConfigTransferClient::uploadComplete);
    // This connection was never given a password: the unit's administrator refuses the login.
    EXPECT_TRUE(client->DownloadConfig(folder.path()));
    EXPECT_TRUE(client->downloadingConfig());
    EXPECT_FALSE(client->DownloadConfig(folder.path()));
    EXPECT_FALSE(client->UploadConfig(folder.path()));
    EXPECT_TRUE(client->downloadingConfig());
    ASSERT_TRUE(WaitFor([&] { return downloadError.count() == 1; }, 30000));
    EXPECT_FALSE(client->downloadingConfig());
    EXPECT_EQ(client->CurrentConfigClient(), nullptr);
    EXPECT_FALSE(QFile::exists(file));

    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("<CustomControllerConfig/>");
    out.close();
    EXPECT_TRUE(client->UploadConfig(folder.path()));
    EXPECT_TRUE(client->uploadingConfig());
    EXPECT_FALSE(client->DownloadConfig(folder.path()));
    ASSERT_TRUE(WaitFor([&] { return uploadError.count() == 1; }, 30000));
    EXPECT_FALSE(client->uploadingConfig());
    // Nothing else came of either.
    QCoreApplication::processEvents();
    EXPECT_EQ(downloadError.count(), 1);
    EXPECT_EQ(uploadError.count(), 1);
    EXPECT_EQ(downloadComplete.count(), 0);
    EXPECT_EQ(uploadComplete.count(), 0);
    EXPECT_FALSE(client->unitHasConfig());
}

TEST_F(cBackendsTest, ZoneOutputsSceneLabelsAndMonitorPointFollowTheirState)
{
    cZoneChannelBackend zone(SM(), 4, nullptr);
    struct sWays {
        int ways;
        QStringList outputs;
    };
    QList<sWays> const ways = {
        {0, {"Output"}},
        {2, {"Full Range", "Low", "High"}},
        {3, {"Full Range", "Low", "Mid", "High"}},
        {4, {"Full Range", "Low", "Low Mid", "High Mid", "High"}},
        {5, {"Output"}},
    };
    for (sWays const& w : ways) {
        zone.SetActiveStatusAndXOvers(true, w.ways, true, true);
        EXPECT_EQ(zone.zoneOutputs(), w.outputs) << w.ways;
    }
    EXPECT_TRUE(zone.isStereoLHS());   // an even zone takes the left flag
    EXPECT_FALSE(zone.isStereoRHS());

    cSceneManagerBackend scenes(SM());
    EXPECT_EQ(scenes.lastSceneNumberRecalled(), 0xFFFF);
    scenes.sceneBackends()->at(0)->Update(QStringLiteral("Morning"), QString(), false, true, false, false, false, false);
    scenes.sceneBackends()->at(1)->Update(QStringLiteral("Empty"), QString(), false, false, false, false, false, false);
    EXPECT_EQ(scenes.sceneNameBackend().sceneLabelForIndex(0), QStringLiteral("1: Morning"));
    EXPECT_EQ(scenes.sceneNameBackend().sceneLabelForIndex(6), QStringLiteral("7: "));
    EXPECT_TRUE(scenes.sceneHasData(0));
    EXPECT_FALSE(scenes.sceneHasData(1));
    EXPECT_FALSE(scenes.sceneHasData(2));
    EXPECT_FALSE(scenes.sceneHasData(-1));

    cMonitoringNetObject monitoring(SM());
    QSignalSpy changed(&monitoring, &cMonitoringNetObject::monitorPointChangedSignal);
    monitoring.ClearMonitoringPoint();   // clear already: nothing
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(monitoring.monitoringPointInfo(), QStringLiteral("Off"));
    monitoring.SetMonitoringPoint(6, 1, 2, 3);
    monitoring.SetMonitoringPoint(6, 1, 2, 3);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(monitoring.isStereo());
    EXPECT_NE(monitoring.monitoringPointInfo(), QStringLiteral("Off"));
    monitoring.ClearMonitoringPoint();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(monitoring.channelType(), 2);
    EXPECT_EQ(monitoring.channel(), -1);
}

} // namespace

}  // namespace test_backends

#include "test_backends.moc"
