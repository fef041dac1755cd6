#include "SystemManager/SystemManagerRegistration.h"

#include "Common/EventLogEntry.h"
#include "Common/FileLocations.h"
#include "Common/UserProfile.h"
#include "QtGUIComponents/EventLogItem.h"
#include "QtGUIComponents/GridSelectionBackend.h"
#include "QtGUIComponents/QtGUIComponentsRegistration.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotContinuousControllerDriver.h"
#include "SystemManager/AvailableUnits.h"
#include "SystemManager/CrosspointDrivers.h"
#include "SystemManager/ShowFileConfigOptions.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QList>
#include <QMetaType>
#include <QPainterPath>
#include <QtQml>
#include <string>

Q_DECLARE_METATYPE(std::string)

namespace
{
constexpr char const* MODULE = "Brindlet";
constexpr char const* ENUMS_MODULE = "BrindletEnums";
constexpr char const* ENUM_TYPE_TEXT = "Not creatable as it is an enum type";
constexpr char const* OWNED_BY_SYSTEM_MANAGER_TEXT = "Created and owned by System Manager";

// A backend class QML receives from the system manager: it may read its properties and call
// its methods, never create one.
template <typename T>
void RegisterBackend(char const* qmlName, char const* message = OWNED_BY_SYSTEM_MANAGER_TEXT)
{
    qmlRegisterUncreatableType<T>(MODULE, 1, 0, qmlName, QString::fromLatin1(message));
}

void RegisterValueMetaTypes()
{
    // Integer aliases, so that properties, signals and invokables declared with them work in
    // QML and across threads.
    qRegisterMetaType<UBYTE>("UBYTE");
    qRegisterMetaType<UWORD>("UWORD");
    qRegisterMetaType<SWORD>("GAIN");
    qRegisterMetaType<SLONG>("SLONG");
    // Values that travel in queued signals.
    qRegisterMetaType<std::string>("std::string");
    qRegisterMetaType<sTraceEvent>("sTraceEvent");
    qRegisterMetaType<QList<sTraceEvent>>("QList<sTraceEvent>");
    qRegisterMetaType<QPainterPath>("QPainterPath");
}

// The objects QML receives through properties, list models and return values.
void RegisterObjectMetaTypes()
{
    qRegisterMetaType<cUserPermissionsQuery*>("cUserPermissionsQuery*");
    qRegisterMetaType<cUIUserProfileManager*>("cUIUserProfileManager*");
    qRegisterMetaType<cParamHubBoolDriver*>("cParamHubBoolDriver*");
    qRegisterMetaType<cParamHubUBYTEDriver*>("cParamHubUBYTEDriver*");
    qRegisterMetaType<cParamHubCCDriver*>("cParamHubCCDriver*");
    qRegisterMetaType<cCopyResetBackend*>("cCopyResetBackend*");
    qRegisterMetaType<cXOverGraphBackend*>("cXOverGraphBackend*");
    qRegisterMetaType<cIPCStatusHub*>("cIPCStatusHub*");
    qRegisterMetaType<cIPCUnitManager*>("cIPCUnitManager*");
    qRegisterMetaType<cEventLogItem*>("cEventLogItem*");
    qRegisterMetaType<QQmlObjectListModel<cEventLogItem>*>("QQmlObjectListModel<cEventLogItem>*");
    qRegisterMetaType<QQmlObjectListModel<cInputChannelBackend>*>("QQmlObjectListModel<cInputChannelBackend>*");
    qRegisterMetaType<cInputChannelBackend*>("cInputChannelBackend*");
    qRegisterMetaType<cZoneChannelBackend*>("cZoneChannelBackend*");
    qRegisterMetaType<QQmlObjectListModel<cZoneChannelBackend>*>("QQmlObjectListModel<cZoneChannelBackend>*");
    qRegisterMetaType<QQmlObjectListModel<cGroupBackend>*>("QQmlObjectListModel<cGroupBackend>*");
    qRegisterMetaType<cGroupBackend*>("cGroupBackend*");
    qRegisterMetaType<QQmlObjectListModel<cZoneInputCrossBackend>*>("QQmlObjectListModel<cZoneInputCrossBackend>*");
    qRegisterMetaType<QQmlObjectListModel<cZoneZoneCrossBackend>*>("QQmlObjectListModel<cZoneZoneCrossBackend>*");
    qRegisterMetaType<cGridSelectionTabsBackend*>("cGridSelectionTabsBackend*");
    qRegisterMetaType<cGridSelectionBackend*>("cGridSelectionBackend*");
    qRegisterMetaType<QQmlObjectListModel<cGridSelectionBackendItem>*>(
        "QQmlObjectListModel<cGridSelectionBackendItem>*");
    qRegisterMetaType<QQmlObjectListModel<cGridSelectionBackend>*>("QQmlObjectListModel<cGridSelectionBackend>*");
    qRegisterMetaType<cSignalGeneratorBackend*>("cSignalGeneratorBackend*");
    qRegisterMetaType<cUpdaterBackend*>("cUpdaterBackend*");
    qRegisterMetaType<cChromaticMeterBackend*>("cChromaticMeterBackend*");
    qRegisterMetaType<cMeteringBallisticsBackend*>("cMeteringBallisticsBackend*");
    qRegisterMetaType<cDateTimeUIManager*>("cDateTimeUIManager*");
    qRegisterMetaType<cSSLMIDIBackend*>("cSSLMIDIBackend*");
    qRegisterMetaType<cEmailNotificationBackend*>("cEmailNotificationBackend*");
    qRegisterMetaType<cPortBBackend*>("cPortBBackend*");
    qRegisterMetaType<cTavlexStatusBackend*>("cTavlexStatusBackend*");
    qRegisterMetaType<cRTABackend*>("cRTABackend*");
    qRegisterMetaType<cAMMManagerBackend*>("cAMMManagerBackend*");
    qRegisterMetaType<cIOGridBackend*>("cIOGridBackend*");
    qRegisterMetaType<cAssignGridBackend*>("cAssignGridBackend*");
    qRegisterMetaType<cAudioPlaybackBackend*>("cAudioPlaybackBackend*");
    qRegisterMetaType<cAudioPlaybackTrack*>("cAudioPlaybackTrack*");
    qRegisterMetaType<QQmlObjectListModel<cAudioPlaybackTrack>*>("QQmlObjectListModel<cAudioPlaybackTrack>*");
    qRegisterMetaType<cSceneManagerBackend*>("cSceneManagerBackend*");
    qRegisterMetaType<cScheduledEventsManagerBackend*>("cScheduledEventsManagerBackend*");
    qRegisterMetaType<cAvailableUnit*>("cAvailableUnit*");
    qRegisterMetaType<QQmlObjectListModel<cAvailableUnit>*>("QQmlObjectListModel<cAvailableUnit>*");
    qRegisterMetaType<cSceneCrossfadeBackend*>("cSceneCrossfadeBackend*");
    qRegisterMetaType<QQmlObjectListModel<cQtBooleanSwitchDriver>*>("QQmlObjectListModel<cQtBooleanSwitchDriver>*");
    qRegisterMetaType<QQmlObjectListModel<cQtIntegerSwitchDriver>*>("QQmlObjectListModel<cQtIntegerSwitchDriver>*");
    qRegisterMetaType<QQmlObjectListModel<cQtSignalSlotContinuousControllerDriver>*>(
        "QQmlObjectListModel<cQtSignalSlotContinuousControllerDriver>*");
    qRegisterMetaType<cLibraryManager*>("cLibraryManager*");
    qRegisterMetaType<cAECBackend*>("cAECBackend*");
    qRegisterMetaType<cFrontPanelBackend*>("cFrontPanelBackend*");
    qRegisterMetaType<cDirectOutFormBackend*>("cDirectOutFormBackend*");
    qRegisterMetaType<cIPCPopoutManager*>("cIPCPopoutManager");
    // The backends of this core that have no entry above.
    qRegisterMetaType<cZoneInputCrossBackend*>("cZoneInputCrossBackend*");
    qRegisterMetaType<cZoneZoneCrossBackend*>("cZoneZoneCrossBackend*");
    qRegisterMetaType<cZoneExpanderCrossBackend*>("cZoneExpanderCrossBackend*");
    qRegisterMetaType<cSceneNameBackend*>("cSceneNameBackend*");
    qRegisterMetaType<cChannelStatusBackend*>("cChannelStatusBackend*");
    qRegisterMetaType<cSystemManager*>("cSystemManager*");
    qRegisterMetaType<nZRXUnitType::eZRXUnitType>("nZRXUnitType::eZRXUnitType");
}

void RegisterQmlTypes()
{
    // The GUI library's own types and singletons: "DoubleClickThief", "Theme", the drivers of
    // "TWDrivers", "TWCCFormat" and "UISettings".
    QtGUIComponents::RegisterQmlTypes();

    // Enumerations.
    qmlRegisterUncreatableMetaObject(cUserProfile::staticMetaObject, ENUMS_MODULE, 1, 0, "UserPermissions",
                                     QString::fromLatin1(ENUM_TYPE_TEXT));
    qmlRegisterUncreatableType<cCopyResetBackend>(ENUMS_MODULE, 1, 0, "ChannelCopyResetMode",
                                                  QString::fromLatin1(ENUM_TYPE_TEXT));
    qmlRegisterUncreatableMetaObject(nMonitor::staticMetaObject, MODULE, 1, 0, "MonitorPointEnum",
                                     QStringLiteral("Monitor Enum definitions only"));
    qmlRegisterUncreatableMetaObject(nConfigOptionsNameSpace::staticMetaObject, MODULE, 1, 0, "ConfigOptions",
                                     QStringLiteral("Config restore/write options definitions only"));
    qmlRegisterUncreatableMetaObject(nZRXUnitType::staticMetaObject, MODULE, 1, 0, "ZRXUnitType",
                                     QStringLiteral("Unit type enum definitions"));

    // Backends handed to QML by the system manager.
    RegisterBackend<cDirectOutFormBackend>("DirectOutFormBackend");
    RegisterBackend<cIPCPopoutManager>("IPCPopoutManager", "Created and owned by system manager");
    RegisterBackend<cInputChannelBackend>("InputChannelBackend");
    RegisterBackend<cZoneChannelBackend>("ZoneChannelBackend");
    RegisterBackend<cGroupBackend>("GroupBackend");
    RegisterBackend<cZoneInputCrossBackend>("ZoneInputCrossBackend");
    RegisterBackend<cZoneZoneCrossBackend>("ZoneZoneCrossBackend");
    RegisterBackend<cZoneExpanderCrossBackend>("ZoneExpanderCrossBackend");
    RegisterBackend<cSceneCrossfadeBackend>("SceneCrossfadeBackend");
    RegisterBackend<cIOGridBackend>("IOGridBackend");
    RegisterBackend<cAssignGridBackend>("AssignGridBackend");
    RegisterBackend<cSignalGeneratorBackend>("SignalGeneratorBackend");
    RegisterBackend<cChromaticMeterBackend>("ChromaticMeterBackend");
    RegisterBackend<cRTABackend>("RTABackend");
    RegisterBackend<cAMMManagerBackend>("AMMManagerBackend");
    RegisterBackend<cAECBackend>("AECBackend");
    RegisterBackend<cMeteringBallisticsBackend>("MeteringBallisticsBackend");
    RegisterBackend<cXOverGraphBackend>("XOverGraphBackend");
    RegisterBackend<cIPCStatusHub>("IPCStatusHub");
    RegisterBackend<cIPCUnitManager>("IPCUnitManager");
    RegisterBackend<cSSLMIDIBackend>("SSLMIDIBackend");
    RegisterBackend<cPortBBackend>("PortBBackend");
    RegisterBackend<cTavlexStatusBackend>("TavlexStatusBackend");
    RegisterBackend<cChannelStatusBackend>("ChannelStatusBackend");
    RegisterBackend<cEmailNotificationBackend>("EmailNotificationBackend");
    RegisterBackend<cUIUserProfileManager>("UIUserProfileManager");
    RegisterBackend<cUserPermissionsQuery>("UserPermissionsQuery");
    RegisterBackend<cDateTimeUIManager>("DateTimeUIManager");
    RegisterBackend<cAudioPlaybackBackend>("AudioPlaybackBackend");
    RegisterBackend<cAudioPlaybackTrack>("AudioPlaybackTrack");
    RegisterBackend<cSceneManagerBackend>("SceneManagerBackend");
    RegisterBackend<cSceneNameBackend>("SceneNameBackend");
    RegisterBackend<cScheduledEventsManagerBackend>("ScheduledEventsManagerBackend");
    RegisterBackend<cUpdaterBackend>("UpdaterBackend");
    RegisterBackend<cLibraryManager>("LibraryManager");
    RegisterBackend<cFrontPanelBackend>("FrontPanelBackend");
    RegisterBackend<cParamHubBoolDriver>("ParamHubBoolDriver");
    RegisterBackend<cParamHubUBYTEDriver>("ParamHubUBYTEDriver");
    RegisterBackend<cParamHubCCDriver>("ParamHubCCDriver");
    RegisterBackend<cAvailableUnit>("AvailableUnit");
    RegisterBackend<cEventLogItem>("EventLogItem", "Created and owned by the event log");
}
} // namespace

void RegisterMetaTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterValueMetaTypes();
    RegisterObjectMetaTypes();
    RegisterQmlTypes();
}

void PrepareQmlEngine(QQmlEngine& engine, cSystemManager& systemManager)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.addImportPath(QStringLiteral("qrc:/BrindletComponents"));
    engine.addImportPath(QStringLiteral("qrc:/qml/TWQml"));
    QQmlEngine::setObjectOwnership(&systemManager, QQmlEngine::CppOwnership);
    engine.rootContext()->setContextProperty(QStringLiteral("systemManager"), &systemManager);
    QtGUIComponents::InstallInEngine(engine);   // the "graphicsfactory" image provider
}
