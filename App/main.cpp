// The ZRX program: brings up Qt, the network object framework, the shared GUI singletons,
// discovery, the event-log server, the system manager and the QML main window in one fixed
// order, runs the event loop, and takes everything down again in a fixed order. A
// termination signal (Ctrl-C, SIGTERM) ends the event loop like closing the main window.
#include "Common/Qt/UnixSignalManager.h"
#include "SystemManager/ApplicationConstants.h"
#include "SystemManager/ApplicationCore.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/StartupTrace.h"
#include "SystemManager/SystemManagerRegistration.h"
#include "TWNet/Core/Trace.h"

#include <QDateTime>
#include <QDebug>
#include <QApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QSettings>
#include <QSslSocket>

// The main window's QML (a test build of the program points it elsewhere).
#ifndef ZRX_MAIN_QML_URL
#define ZRX_MAIN_QML_URL "qrc:/main.qml"
#endif

int main(int argc, char** argv)
{
    nStartupTrace::Mark("main");
    qint64 const startTime = QDateTime::currentMSecsSinceEpoch();
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);

    cApplicationCore::SetProgramFont();
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwell"));
    QString const nameText = QString::asprintf("%s %s", nApplicationConstants::APPLICATION_NAME_TEXT,
                                                 nApplicationConstants::APPLICATION_VERSION_TEXT);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qml.connections=false"));

    // A widget application: Qt's own file dialogs and the help window are widgets.
    auto* app = new QApplication(argc, argv);
    // Qt's TLS support initialises itself at its first use, under locks of its own that two
    // threads starting at once take in opposite orders (the offline unit's MIDI server on its
    // thread, the GUI's first secure socket here). Done once here, before any other thread
    // starts, no later use initialises it again.
    QSslSocket::supportsSsl();
    cApplicationCore::SetProgramStyle();
    QSettings::setDefaultFormat(QSettings::IniFormat);
    nStartupTrace::Mark("qapplication");

    cUnixSignalManager signalManager;
    cUnixSignalManager::SetUpUnixHandler();

    // Meta types, GUI singletons, event logger, network framework, image factory, drawing
    // utility, the system manager (watching every event) and polling, in that order.
    auto* core = new cApplicationCore(*app, true, nameText);
    cSystemManager* systemManager = core->SystemManager();

    auto* engine = new QQmlApplicationEngine;
    PrepareQmlEngine(*engine, *systemManager);   // import paths, "systemManager", image provider
    nStartupTrace::Mark("engine");
    engine->load(QUrl(QStringLiteral(ZRX_MAIN_QML_URL)));
    nStartupTrace::Mark("main_qml_loaded");

    int result = -1;
    bool const loaded = !engine->rootObjects().isEmpty();
    if (!loaded) {
        TRACE_ERR("Unable to load the main window (%s)", ZRX_MAIN_QML_URL);
    } else {
        qDebug().nospace().noquote() << "Booted in: " << (QDateTime::currentMSecsSinceEpoch() - startTime) << "ms";
        result = app->exec();
    }

    // Shutdown, in this order. A failed load skips the event loop but still takes down
    // what was brought up, so that the threads end before the process does.
    core->Shutdown(engine);
    delete core;
    delete app;
    return result;
}
