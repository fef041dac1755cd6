#include "QtGUIComponents/QtGUIComponentsRegistration.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtDriverSupport.h"
#include "QtGUIComponents/Widgets/QMLFactoryImageProvider.h"

#include <QQmlEngine>
#include <QtQml>

namespace QtGUIComponents
{
void RegisterQmlTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // Each group below registers one module's types.
    // -- drivers ("TWDrivers" 1.0)
    nQtDriverSupport::RegisterDriverQmlTypes();
    // -- value formats
    // -- list models
    // -- theme, UI settings
    // -- items (meter clip item, double-click filter, event-log item)
}

void InstallInEngine(QQmlEngine& engine)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    // -- image provider "graphicsfactory"
    if (engine.imageProvider(QStringLiteral("graphicsfactory")) == nullptr)
        engine.addImageProvider(QStringLiteral("graphicsfactory"), new cQMLFactoryImageProvider);
}
}
