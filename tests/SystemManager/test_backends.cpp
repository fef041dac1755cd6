// The unit's backends: built for a real offline unit in this process, completed by the unit's
// first PSU answer and the strips' links, and taken down to nothing of ours.
#include "AppCoreFixture.h"
#include "OfflineUnit.h"

#include "SystemManager/SystemManager.h"
#include "TWNet/Core/SystemBuilder.h"

#include <QCoreApplication>
#include <QMetaProperty>
#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace
{

// The system manager with the connection members set as the connection sequence sets them,
// so that the build can run on an offline unit made here.
class cTestSystemManager : public cSystemManager
{
public:
    void PretendConnecting(cVBBox* unit, nZRXUnitType::eZRXUnitType type, int inputs, int mixes, int expanderReturns,
                           int aecChannels)
    {
        mOfflineUnit = unit;
        mUnitType = type;
        mUnitNumberOfInputs = inputs;
        mUnitNumberOfMixes = mixes;
        mUnitNumberOfLocalOutputs = 12;
        mUnitNumberOfExpanderReturns = expanderReturns;
        mUnitNumberOfAECChannels = aecChannels;
        mConnectedUnitName = QString::fromLatin1(nOfflineUnit::OfflineName(type));
        mConnectedUnitNameOrAddress = mConnectedUnitName;
        mConnectionState = CONNECTING;
        mHubMessagesReceived.store(0);
        cParamHub::mUpdateCallback.store(this);
    }
    void PretendNotConnected()
    {
        mOfflineUnit = nullptr;
        mConnectionState = NOT_CONNECTED;
        mUnitType = nZRXUnitType::NUMBER_OF_ZRX_UNIT_TYPES;
        cParamHub::mUpdateCallback.store(nullptr);
    }
};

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

class cBackendsTest : public cAppCoreFixture
{
protected:
    bool WithDiscovery() const override { return false; }

    void SetUp() override
    {
        cTempHome::Path();
        mLogger = cEventLoggerController::InitEventLogger();
        mFramework.Start(WithDiscovery());
        mSystemManager = std::make_unique<cTestSystemManager>();
        mFramework.StartPolling();
    }

    void TearDown() override
    {
        if (mUnit) {
            TSM().ClearModels();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            WaitForBuilder();
            nOfflineUnit::TearDown(mUnit);
            TSM().PretendNotConnected();
        }
        cAppCoreFixture::TearDown();
    }

    cTestSystemManager& TSM() { return static_cast<cTestSystemManager&>(SM()); }

    // An offline unit of the type built here, the system manager connecting to it.
    void BuildUnit(nZRXUnitType::eZRXUnitType type, int expanderReturns = 0, int aecChannels = 0)
    {
        mUnit = nOfflineUnit::Build(type);
        ASSERT_TRUE(WaitForBuilder());
        mUnitNames = nOfflineUnit::RegisteredNames();
        TSM().PretendConnecting(mUnit, type, Inputs(type), Inputs(type), expanderReturns, aecChannels);
    }

    static bool WaitForBuilder()
    {
        return WaitFor([] { return !gSystemBuilder || !gSystemBuilder->IsBusy(); }, 60000);
    }

    cVBBox* mUnit = nullptr;
    QStringList mUnitNames;
};

// ---- building on each unit type, completion, clearing

class cBackendsPerType : public cBackendsTest, public ::testing::WithParamInterface<nZRXUnitType::eZRXUnitType>
{
};

TEST_P(cBackendsPerType, BuildCompletesOnTheUnitsAnswerAndClearsToTheUnitsOwnObjects)
{
    nZRXUnitType::eZRXUnitType const type = GetParam();
    int const n = Inputs(type);
    BuildUnit(type);

    QSignalSpy progress(&SM(), &cSystemManager::connectionCompletionPercentChanged);
    SM().CreateStripsAndBanks();
    EXPECT_EQ(SM().ConnectionState(), cSystemManager::CONNECTING);

    // The unit's first PSU answer lets the strips link; the last input completes.
    ASSERT_TRUE(WaitFor([this] { return SM().connectedToUnit(); }, 60000));
    EXPECT_EQ(SM().connectionCompletionPercent(), 100);
    EXPECT_GE(progress.count(), 2);
    EXPECT_EQ(SM().lastConnectedUnits().value(0), QString::fromLatin1(nOfflineUnit::OfflineName(type)));

    // Counts.
    EXPECT_EQ(SM().inputChannelBackendsModel()->count(), n);
    EXPECT_EQ(SM().zoneChannelBackendsModel()->count(), n);
    EXPECT_EQ(SM().groupBackendsModel()->count(), 32);
    EXPECT_EQ(SM().ZoneInputCrossBackends().size(), n * n);
    EXPECT_EQ(SM().ZoneZoneCrossBackends().size(), n * n);
    EXPECT_TRUE(SM().ZoneExpanderCrossBackends().isEmpty());
    EXPECT_EQ(SM().MixerHub()->NumberOfDrivers(), n * n);
    EXPECT_EQ(SM().tavlexStatusBackendUnit() != nullptr, type == nZRXUnitType::ZRX_64_BRINDLET);
    EXPECT_EQ(SM().connectedUnitSupportsMirobus(), type == nZRXUnitType::ZRX_64_BRINDLET);
    EXPECT_EQ(SM().inputChannelBackendsNoRHS().size(), n);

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
    EXPECT_EQ(SM().zoneExpanderCrossBackend(0, 0), nullptr);
    cZoneInputCrossBackend* x = SM().zoneInputCrossBackend(3, 5);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->zone(), 3);
    EXPECT_EQ(x->input(), 5);
    EXPECT_EQ(x->ZonePairLeft(), SM().zoneInputCrossBackend(2, 5));
    EXPECT_EQ(x->InputPairLeft(), SM().zoneInputCrossBackend(3, 4));
    EXPECT_EQ(SM().zoneZoneCrossBackend(2, 7)->toZone(), 2);
    EXPECT_EQ(SM().zoneZoneCrossBackend(2, 7)->fromZone(), 7);
    EXPECT_EQ(SM().inputChannelBackend(5)->LeftOfPair(), SM().inputChannelBackend(4));
    EXPECT_EQ(SM().inputChannelBackend(4)->LeftOfPair(), nullptr);

    // Every per-connection property is set (but the ones this unit has none of).
    QSet<QByteArray> const absent = {"aecBackend", "frontPanelBackend", "tavlexStatusBackendUnit"};
    QMap<QByteArray, QObject*> const built = BackendProperties(SM());
    for (auto it = built.cbegin(); it != built.cend(); ++it)
        if (!absent.contains(it.key()))
            EXPECT_NE(it.value(), nullptr) << it.key().constData();

    // Clearing: every backend property null, the lists empty, nothing of ours registered.
    ASSERT_TRUE(WaitForBuilder());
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
    EXPECT_EQ(SM().MixerHub(), nullptr);
    EXPECT_EQ(SM().MeterRepeater(), nullptr);
    EXPECT_EQ(SM().ChannelMapperManager(), nullptr);
    EXPECT_EQ(nOfflineUnit::RegisteredNames(), mUnitNames);
}

INSTANTIATE_TEST_SUITE_P(UnitTypes, cBackendsPerType,
                         ::testing::Values(nZRXUnitType::ZRX_64_BRINDLET, nZRXUnitType::ZRX_32_TOVEMARK,
                                           nZRXUnitType::ZRX_16_DUNMOLE));

} // namespace
