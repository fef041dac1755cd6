/*
 * Builds the core's objects stage by stage in the constructor, marking the start-up trace along
 * the way, and takes them down in Shutdown, which the destructor also calls. mSystemManager
 * doubles as the sign that the core is up: once it is null, Shutdown returns at once. The system
 * manager's life lies inside the framework's: it is created between Start and StartPolling and
 * deleted between StopDiscovery and Stop.
 */
#include "SystemManager/ApplicationCore.h"

#include "Common/EventLogger.h"
#include "QtGUIComponents/BasicSwitchImageFactory.h"
#include "QtGUIComponents/Common/ThemeColours.h"
#include "QtGUIComponents/GuiSingletons.h"
#include "QtGUIComponents/Widgets/DrawingUtility.h"
#include "SystemManager/ApplicationConstants.h"
#include "SystemManager/StartupTrace.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerRegistration.h"
#include "TWNet/Core/Trace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QQuickStyle>

cApplicationCore::cApplicationCore(QCoreApplication& app, bool filterEvents, QString const& applicationName)
{
    RegisterMetaTypes();
    nStartupTrace::Mark("core_meta_types");
    // The font manager at scale 1.0, the UI settings and the theme colours (gUISettings,
    // gThemeColours); on a platform without OpenGL this also selects the software renderer.
    QtGUIComponents::CreateGuiSingletons(1.0f);
    nStartupTrace::Mark("core_gui_singletons");
    mLogger = cEventLoggerController::InitEventLogger();
    if (!applicationName.isEmpty())
        QCoreApplication::setApplicationName(applicationName);
    nStartupTrace::Mark("core_event_logger");
    mFramework.Start();
    nStartupTrace::Mark("core_framework");
    gProjectSwitchImageFactory = new cBasicSwitchImageFactory;
    gDrawingUtility = new cDrawingUtility;
    nStartupTrace::Mark("core_image_factory");
    mSystemManager = new cSystemManager;
    // Qt drops a filter object when it is deleted, so Shutdown need not remove it.
    if (filterEvents)
        app.installEventFilter(mSystemManager);
    nStartupTrace::Mark("core_system_manager");
    TRACE_DIAG("ZRX SystemManager launched - %s", nApplicationConstants::APPLICATION_VERSION_TEXT);
    mFramework.StartPolling();
    nStartupTrace::Mark("core_polling");
}

cApplicationCore::~cApplicationCore()
{
    Shutdown();
}

// A caller with a main window must call this itself, because the destructor passes no engine.
void cApplicationCore::Shutdown(QObject* engine)
{
    if (!mSystemManager)
        return;
    mSystemManager->disconnectFromUnit();
    // The global is cleared first, so later readers find null. deleteLater only queues the
    // deletion, which lets the theme outlive the engine, whose QML may still refer to it.
    cThemeColours* theme = gThemeColours;
    gThemeColours = nullptr;
    if (theme)
        theme->deleteLater();
    mFramework.StopDiscovery();
    delete engine;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // the theme, now unused
    delete mSystemManager;
    mSystemManager = nullptr;
    mFramework.Stop();
    // Deletes objects that were queued with deleteLater while the system manager and the framework
    // went down. The logger goes after them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete mLogger;
    mLogger = nullptr;
}

void cApplicationCore::SetProgramStyle()
{
    QQuickStyle::setStyle(QStringLiteral(":/ZRXStyle"));
    QQuickStyle::setFallbackStyle(QStringLiteral("Material"));
}

void cApplicationCore::SetProgramFont()
{
    QFont font(QStringLiteral("Arial"), 17);
    font.setCapitalization(QFont::MixedCase);
    QGuiApplication::setFont(font);
}
