// QML type registration: with an offline unit connected, QML reads the backends the system
// manager hands it (stand-ins and hub drivers), the enumerations by their QML names, and the
// shared singletons; creating a backend from QML fails with its message.
#include "AppCoreFixture.h"

#include "QtGUIComponents/Common/ThemeColours.h"
#include "QtGUIComponents/GuiSingletons.h"
#include "QtGUIComponents/Widgets/UISettings.h"
#include "SystemManager/ShowFileConfigOptions.h"
#include "SystemManager/SystemManagerRegistration.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <memory>

namespace test_registration {

namespace
{

// Each test gets its own engine and offline-capable system manager, and puts QML text through
// Load, which leaves either a root object in mObject or the reasons in mErrors.
class RegistrationTest : public cAppCoreFixture
{
protected:
    // Discovery is switched off because these tests connect to an offline unit and need none found
    // on the network.
    bool WithDiscovery() const override { return false; }
    void SetUp() override
    {
        // Types and singletons are set up before the base fixture and before the engine, so that
        // the types are known and gUISettings and the theme exist by the time QML text is loaded.
        RegisterMetaTypes();
        QtGUIComponents::CreateGuiSingletons();
        cAppCoreFixture::SetUp();
        // This comes last because it takes the system manager, which SM() can hand over only after
        // the base SetUp.
        PrepareQmlEngine(mEngine, SM());
    }
    void TearDown() override
    {
        // The root object's bindings read through systemManager, so it is destroyed before the
        // base fixture is torn down and no binding is left to run against objects that are going
        // away.
        mObject.reset();
        cAppCoreFixture::TearDown();
    }
    // Loads the QML text; its root object, or null with the errors in mErrors.
    QObject* Load(QByteArray const& qml)
    {
        // The component lives only for this call. The object it creates does not depend on it and
        // stays valid in mObject until the next Load or TearDown.
        QQmlComponent component(&mEngine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/registration_test.qml")));
        // create() hands ownership to the caller and returns null when the text does not compile.
        // The reset also deletes the root of an earlier Load, so a pointer returned before is dead
        // from here on.
        mObject.reset(component.create());
        // The errors are copied now because they go with the component at the end of the call.
        // After a successful load the string is empty.
        mErrors = component.errorString();
        return mObject.get();
    }
    // Declared before mObject so that it is destroyed after it: an object must not outlive the
    // engine that made it.
    QQmlEngine mEngine;
    std::unique_ptr<QObject> mObject;
    QString mErrors;
};

TEST_F(RegistrationTest, QmlReadsTheBackendsEnumerationsAndSingletons)
{
    SM().RunOffline(nZRXUnitType::ZRX_64_BRINDLET);
    ASSERT_TRUE(SM().OfflineUnitExists()) << "the offline unit was refused";
    // The wait ends as soon as the state leaves CONNECTING, whether the attempt succeeded or
    // failed, so a failed connection is reported by the next check instead of using up the whole
    // limit.
    WaitFor([this] { return SM().ConnectionState() != cSystemManager::CONNECTING; }, 120000);
    ASSERT_TRUE(SM().connectedToUnit()) << "the offline unit did not connect";
    // The QML below reads through both pointers, and the comparisons dereference them, so a null
    // must stop the test here.
    ASSERT_NE(SM().dateTimeManager(), nullptr);
    ASSERT_NE(SM().delaySettingsTemperatureDriver(), nullptr);

    // An unknown import or type makes the load fail, but an unknown enumeration name does not: it
    // evaluates to undefined, the property keeps its default, and only the comparisons below
    // reveal it.
    QObject* root = Load(R"(import QtQuick 2.15
import Brindlet 1.0
import BrindletEnums 1.0
import ThemeColours 1.0
import UISettingsSingleton 1.0
QtObject {
    property int unitYear: systemManager.dateTimeManager.year
    property bool liveUpdates: systemManager.dateTimeManager.liveUpdatesActive
    property int temperatureMax: systemManager.delaySettingsTemperatureDriver.max
    property int lastScene: systemManager.sceneManager.lastSceneNumberRecalled
    property int unitType: systemManager.connectedUnitType
    property bool isZRX64: systemManager.connectedUnitType === ZRXUnitType.ZRX_64_BRINDLET
    property int fader: MonitorPointEnum.MONITOR_FADER
    property int audio: ConfigOptions.CONFIG_OPTIONS_AUDIO
    property int permission: UserPermissions.CONFIG_PERMISSION
    property var theme: Theme
    property var settings: UISettings
})");
    ASSERT_NE(root, nullptr) << mErrors.toStdString();
    EXPECT_EQ(root->property("unitYear").toInt(), SM().dateTimeManager()->year());
    EXPECT_EQ(root->property("liveUpdates").toBool(), SM().dateTimeManager()->liveUpdatesActive());
    EXPECT_EQ(root->property("temperatureMax").toInt(), SM().delaySettingsTemperatureDriver()->max());
    EXPECT_EQ(root->property("lastScene").toInt(), SM().sceneManager()->lastSceneNumberRecalled());
    EXPECT_EQ(root->property("unitType").toInt(), int(nZRXUnitType::ZRX_64_BRINDLET));
    EXPECT_TRUE(root->property("isZRX64").toBool());
    EXPECT_EQ(root->property("fader").toInt(), int(nMonitor::MONITOR_FADER));
    EXPECT_EQ(root->property("audio").toInt(), int(nConfigOptionsNameSpace::CONFIG_OPTIONS_AUDIO));
    EXPECT_EQ(root->property("permission").toInt(), int(cUserProfile::CONFIG_PERMISSION));
    // Compared by address: QML must see the very instance that C++ uses, not a second one made by
    // the engine.
    EXPECT_EQ(root->property("theme").value<QObject*>(), cThemeColours::Instance());
    EXPECT_EQ(root->property("settings").value<QObject*>(), static_cast<QObject*>(gUISettings));
}

TEST_F(RegistrationTest, BackendsAndEnumerationsCannotBeCreatedInQml)
{
    struct sCase {
        char const* import;
        char const* type;
        // The reason given at registration; the test looks for it inside the error text.
        char const* message;
    } const cases[] = {
        {"Brindlet 1.0", "DirectOutFormBackend", "Created and owned by System Manager"},
        {"Brindlet 1.0", "IPCPopoutManager", "Created and owned by system manager"},
        {"Brindlet 1.0", "SceneManagerBackend", "Created and owned by System Manager"},
        {"Brindlet 1.0", "MonitorPointEnum", "Monitor Enum definitions only"},
        {"BrindletEnums 1.0", "UserPermissions", "Not creatable as it is an enum type"},
        {"BrindletEnums 1.0", "ChannelCopyResetMode", "Not creatable as it is an enum type"},
        // One of each page area's.
        {"Brindlet 1.0", "InputChannelBackend", "Created and owned by System Manager"},
        {"Brindlet 1.0", "ZoneExpanderCrossBackend", "Created and owned by System Manager"},
        {"Brindlet 1.0", "XOverGraphBackend", "Created and owned by System Manager"},
        {"Brindlet 1.0", "EmailNotificationBackend", "Created and owned by System Manager"},
        {"Brindlet 1.0", "EmbeddedRecallFormBackend", "Created and owned by System Manager"},
        {"Brindlet 1.0", "EmbeddedRecall", "Not creatable as it is an enum type"},
        {"Brindlet 1.0", "SafesFilterBackend", "Created and owned by System Manager"},
        {"Brindlet 1.0", "IPCStatusHub", "Created and owned by System Manager"},
        {"Brindlet 1.0", "PortBBackend", "Created and owned by System Manager"},
        {"Brindlet 1.0", "EventLogItem", "Created and owned by the event log"},
    };
    for (auto const& c : cases) {
        // The type is placed inside a valid Item so that nothing else can fail. The first case
        // gives the lines "import QtQuick 2.15", "import Brindlet 1.0" and "Item {
        // DirectOutFormBackend {} }".
        QByteArray const qml = QByteArray("import QtQuick 2.15\nimport ") + c.import + "\nItem { " + c.type + " {} }\n";
        EXPECT_EQ(Load(qml), nullptr) << c.type;
        // The engine adds the URL and position to its errors, hence contains and not equality.
        // This also tells a type that is registered as uncreatable from one that is not registered
        // at all, which fails to load too.
        EXPECT_TRUE(mErrors.contains(c.message)) << c.type << ": " << mErrors.toStdString();
    }
}

// Queued signals and QML properties name the objects by these types, whichever area they are of.
TEST_F(RegistrationTest, EveryAreasObjectTypesAreKnownByName)
{
    // The lookup is by the registered spelling, and a star is part of the name, so a pointer type
    // and its value type are separate entries. An unregistered name yields UnknownType.
    for (char const* name :
         {"QQmlObjectListModel<cInputChannelBackend>*", "cZoneExpanderCrossBackend*", "cAssignGridBackend*",
          "cCopyResetBackend*", "cDirectOutFormBackend*", "cLibraryManager*", "cSceneNameBackend*",
          "cEmailNotificationBackend*", "cCombinedSafesFiltersBackend*", "cIPCUnitManager*", "cIPCPopoutManager", "cChannelStatusBackend*",
          "cTavlexStatusBackend*", "cAvailableUnit*", "cSystemManager*", "QList<sTraceEvent>"})
        EXPECT_NE(QMetaType::type(name), int(QMetaType::UnknownType)) << name;
}

} // namespace

}  // namespace test_registration
