/*
 * Introduces the application's types to Qt's meta-type system and to QML, and sets up an engine to
 * use them. Registration is process-wide and runs once, in three passes: plain values, object
 * pointers, then QML types, where each page area adds its own. Engine setup is separate and
 * applies to the one engine passed in. It does not register anything itself, so the registration
 * has to be done before that engine loads QML that imports these types.
 */
#include "SystemManager/SystemManagerRegistration.h"

#include "Common/EventLogEntry.h"
#include "Common/FileLocations.h"
#include "Common/UserProfile.h"
#include "QtGUIComponents/EventLogItem.h"
#include "QtGUIComponents/GridSelectionBackend.h"
#include "QtGUIComponents/QtGUIComponentsRegistration.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotContinuousControllerDriver.h"
#include "SystemManager/AvailableUnits.h"
#include "SystemManager/BackendRegistration.h"
#include "SystemManager/IPController/IPControllerRegistration.h"
#include "SystemManager/Library/LibraryRegistration.h"
#include "SystemManager/MixerPages/MixerPagesRegistration.h"
#include "SystemManager/PEQ/PEQRegistration.h"
#include "SystemManager/ProcessingPages/ProcessingPagesRegistration.h"
#include "SystemManager/ScenePages/ScenePagesRegistration.h"
#include "SystemManager/StatusPages/StatusPagesRegistration.h"
#include "SystemManager/UtilityPages/UtilityPagesRegistration.h"
#include "SystemManager/CrosspointDrivers.h"
#include "SystemManager/ShowFileConfigOptions.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QList>
#include <QMetaType>
#include <QPainterPath>
#include <QQmlContext>
#include <QtQml/qqml.h>
#include <string>

// Has to stand at global scope and ahead of the registration below, because the macro specialises
// a Qt template that qRegisterMetaType needs for a class Qt does not know.
Q_DECLARE_METATYPE(std::string)

namespace
{
using namespace nBackendRegistration;

void RegisterValueMetaTypes()
{
    // Integer aliases, so that properties, signals and invokables declared with them work in
    // QML and across threads.
    qRegisterMetaType<UBYTE>("UBYTE");
    qRegisterMetaType<UWORD>("UWORD");
    // The string is the name Qt looks up when a signature is spelled that way, so SWORD values are
    // found here under GAIN. A signal declared with another alias would need its own entry.
    qRegisterMetaType<SWORD>("GAIN");
    qRegisterMetaType<SLONG>("SLONG");
    // Values that travel in queued signals.
    qRegisterMetaType<std::string>("std::string");
    qRegisterMetaType<sTraceEvent>("sTraceEvent");
    // The list needs its own entry: registering the element type does not make a queued signal
    // carrying the list deliverable by that name.
    qRegisterMetaType<QList<sTraceEvent>>("QList<sTraceEvent>");
    qRegisterMetaType<QPainterPath>("QPainterPath");
}

// The objects QML receives through properties, list models and return values.
void RegisterObjectMetaTypes()
{
    // The pointer types are registered, not the classes, since QObjects cannot be copied. Each
    // string must match the type as it is spelled in properties and signatures, including the
    // asterisk.
    qRegisterMetaType<cUserPermissionsQuery*>("cUserPermissionsQuery*");
    qRegisterMetaType<cUIUserProfileManager*>("cUIUserProfileManager*");
    qRegisterMetaType<cParamHubBoolDriver*>("cParamHubBoolDriver*");
    qRegisterMetaType<cParamHubUBYTEDriver*>("cParamHubUBYTEDriver*");
    qRegisterMetaType<cParamHubCCDriver*>("cParamHubCCDriver*");
    qRegisterMetaType<cEventLogItem*>("cEventLogItem*");
    qRegisterMetaType<QQmlObjectListModel<cEventLogItem>*>("QQmlObjectListModel<cEventLogItem>*");
    qRegisterMetaType<cGridSelectionTabsBackend*>("cGridSelectionTabsBackend*");
    qRegisterMetaType<cGridSelectionBackend*>("cGridSelectionBackend*");
    // Every instantiation of the list model template is a distinct type to Qt, so a model with a
    // new item class needs a line of its own.
    qRegisterMetaType<QQmlObjectListModel<cGridSelectionBackendItem>*>(
        "QQmlObjectListModel<cGridSelectionBackendItem>*");
    qRegisterMetaType<QQmlObjectListModel<cGridSelectionBackend>*>("QQmlObjectListModel<cGridSelectionBackend>*");
    qRegisterMetaType<cAvailableUnit*>("cAvailableUnit*");
    qRegisterMetaType<QQmlObjectListModel<cAvailableUnit>*>("QQmlObjectListModel<cAvailableUnit>*");
    qRegisterMetaType<QQmlObjectListModel<cQtBooleanSwitchDriver>*>("QQmlObjectListModel<cQtBooleanSwitchDriver>*");
    qRegisterMetaType<QQmlObjectListModel<cQtIntegerSwitchDriver>*>("QQmlObjectListModel<cQtIntegerSwitchDriver>*");
    qRegisterMetaType<QQmlObjectListModel<cQtSignalSlotContinuousControllerDriver>*>(
        "QQmlObjectListModel<cQtSignalSlotContinuousControllerDriver>*");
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
    // QML can read the enumeration values of these meta-objects but cannot create an instance; the
    // last argument is the error text shown if it tries. This one goes into ENUMS_MODULE, the
    // following three into MODULE.
    qmlRegisterUncreatableMetaObject(nMonitor::staticMetaObject, MODULE, 1, 0, "MonitorPointEnum",
                                     QStringLiteral("Monitor Enum definitions only"));
    qmlRegisterUncreatableMetaObject(nConfigOptionsNameSpace::staticMetaObject, MODULE, 1, 0, "ConfigOptions",
                                     QStringLiteral("Config restore/write options definitions only"));
    qmlRegisterUncreatableMetaObject(nZRXUnitType::staticMetaObject, MODULE, 1, 0, "ZRXUnitType",
                                     QStringLiteral("Unit type enum definitions"));

    // The page areas' backends, each area's own.
    MixerPages::RegisterQmlTypes();
    ProcessingPages::RegisterQmlTypes();
    PEQ::RegisterQmlTypes();
    ScenePages::RegisterQmlTypes();
    UtilityPages::RegisterQmlTypes();
    Library::RegisterQmlTypes();
    IPController::RegisterQmlTypes();
    StatusPages::RegisterQmlTypes();

    // The application core's own objects handed to QML.
    RegisterBackend<cUIUserProfileManager>("UIUserProfileManager");
    RegisterBackend<cUserPermissionsQuery>("UserPermissionsQuery");
    RegisterBackend<cParamHubBoolDriver>("ParamHubBoolDriver");
    RegisterBackend<cParamHubUBYTEDriver>("ParamHubUBYTEDriver");
    RegisterBackend<cParamHubCCDriver>("ParamHubCCDriver");
    RegisterBackend<cAvailableUnit>("AvailableUnit");
    RegisterBackend<cEventLogItem>("EventLogItem", "Created and owned by the event log");
}
} // namespace

void RegisterMetaTypes()
{
    // Makes repeated calls harmless, for example from several tests in one process. The flag is
    // not synchronised, so calls belong on one thread.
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
    // Qt puts each added path at the front of its list, so the search runs in reverse:
    // qrc:/qml/TWQml first, then qrc:/BrindletComponents, then qrc:/. Reordering these calls can
    // change which copy of a module is found.
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.addImportPath(QStringLiteral("qrc:/BrindletComponents"));
    engine.addImportPath(QStringLiteral("qrc:/qml/TWQml"));
    // Explicit C++ ownership keeps the JavaScript garbage collector from deleting the system
    // manager, even if an invokable method hands it to QML.
    QQmlEngine::setObjectOwnership(&systemManager, QQmlEngine::CppOwnership);
    // The context keeps only a pointer, so the system manager must outlive the QML that uses it.
    // Set before loading, the name resolves when bindings are first evaluated.
    engine.rootContext()->setContextProperty(QStringLiteral("systemManager"), &systemManager);
    QtGUIComponents::InstallInEngine(engine);   // the "graphicsfactory" image provider
}
