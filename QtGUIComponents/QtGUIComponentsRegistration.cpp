/*
 * Prepares QML in two steps of different scope. RegisterQmlTypes fills Qt's process-wide type
 * registry and does its work once, while InstallInEngine sets up the one engine it is given and
 * has to be called for each engine that loads this QML. Both must run before QML that imports
 * these modules or reads _fontScalingFactor is loaded.
 */
#include "QtGUIComponents/QtGUIComponentsRegistration.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtDriverSupport.h"
#include "QtGUIComponents/Widgets/QMLFactoryImageProvider.h"
#include "QtGUIComponents/qml/GridCellLayer.h"
#include "QtGUIComponents/qml/MeterClipItem.h"
#include "QtGUIComponents/Common/ThemeColours.h"
#include "QtGUIComponents/DoubleClickThief.h"
#include "QtGUIComponents/EventLogItem.h"
#include "QtGUIComponents/GridSelectionBackend.h"
#include "QtGUIComponents/QQmlObjectListModel.h"
#include "QtGUIComponents/QQmlVariantListModel.h"
#include "QtGUIComponents/TWCCFormat.h"
#include "QtGUIComponents/Widgets/UISettings.h"
#include "QtGUIComponents/Widgets/ScreenScaling.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqml.h>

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
    qRegisterMetaType<QString>("QStringTr");
    qmlRegisterType<cTWCCFormat>("TWDrivers", 1, 0, "TWCCFormat");
    // -- list models
    qRegisterMetaType<QQmlObjectListModelBase*>("QQmlObjectListModelBase*");
    // A pointer type registered under its name can be found by that string, as Qt does for the
    // argument types of queued signals and invokable methods; this alone gives QML no element to
    // create.
    qRegisterMetaType<QQmlVariantListModel*>("QQmlVariantListModel*");
    qRegisterMetaType<cGridSelectionTabsBackend*>("cGridSelectionTabsBackend*");
    qRegisterMetaType<cGridSelectionBackend*>("cGridSelectionBackend*");
    qRegisterMetaType<cGridSelectionBackendItem*>("cGridSelectionBackendItem*");
    qmlRegisterType<cGridSelectionBuilder>("Brindlet", 1, 0, "GridSelectionBuilder");
    // QML may name this type, for instance to reach its enums, but not create it; an attempt
    // reports the given text as the reason.
    qmlRegisterUncreatableType<cGridSelectionTabsBackend>("Brindlet", 1, 0, "GridSelectionTabsBackend",
                                                          QStringLiteral("made by backends"));
    // -- theme, UI settings
    qmlRegisterSingletonType<cThemeColours>("ThemeColours", 1, 0, "Theme", cThemeColours::SingletonProvider);
    // Only the provider function is stored here; the engine calls it when QML first uses the
    // singleton.
    qmlRegisterSingletonType<cUISettings>("UISettingsSingleton", 1, 0, "UISettings",
                                          cUISettings::UISettingsSingletonProvider);
    // -- items (meter clip item, grid cells, double-click filter, event-log item)
    qmlRegisterType<cMeterClipItem>("TWQml", 1, 0, "MeterClipItem");
    qmlRegisterType<cGridCellLayer>("TWQml", 1, 0, "GridCellLayer");
    qmlRegisterType<cDoubleClickThief>("Brindlet", 1, 0, "DoubleClickThief");
    qRegisterMetaType<cEventLogItem*>("cEventLogItem*");
}

void InstallInEngine(QQmlEngine& engine)
{
    // Qt puts each added path at the front of its search list, so the TWQml folder added next is
    // searched before this root.
    engine.addImportPath(QStringLiteral("qrc:/"));
    // -- the TWQml control folder (also imported by its URL "qrc:/qml/TWQml")
    engine.addImportPath(QStringLiteral("qrc:/qml/TWQml"));
    // Several TWQml controls scale their font sizes by this factor.
    engine.rootContext()->setContextProperty(QStringLiteral("_fontScalingFactor"),
                                             cScreenScaling::GetQMLFontScalingFactor());
    // -- image provider "graphicsfactory"
    if (engine.imageProvider(QStringLiteral("graphicsfactory")) == nullptr)
        engine.addImageProvider(QStringLiteral("graphicsfactory"), new cQMLFactoryImageProvider);
}
}
