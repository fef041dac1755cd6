#include "SystemManager/SystemManagerRegistration.h"

#include "Common/EventLogEntry.h"
#include "Common/FileLocations.h"
#include "Common/UserProfile.h"
#include "QtGUIComponents/QtGUIComponentsRegistration.h"
#include "SystemManager/AvailableUnits.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QList>
#include <QMetaType>
#include <QPainterPath>
#include <QtQml>
#include <string>

Q_DECLARE_METATYPE(std::string)

void RegisterMetaTypes()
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
    // Objects QML receives.
    qRegisterMetaType<cAvailableUnit*>("cAvailableUnit*");
    qRegisterMetaType<cSystemManager*>("cSystemManager*");
    qRegisterMetaType<nZRXUnitType::eZRXUnitType>("nZRXUnitType::eZRXUnitType");

    QtGUIComponents::RegisterQmlTypes();
    qmlRegisterUncreatableMetaObject(cUserProfile::staticMetaObject, "BrindletEnums", 1, 0, "UserPermissions",
                                     QStringLiteral("Not creatable as it is an enum type"));
    qmlRegisterUncreatableMetaObject(nZRXUnitType::staticMetaObject, "Brindlet", 1, 0, "ZRXUnitType",
                                     QStringLiteral("Unit type enum definitions"));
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
