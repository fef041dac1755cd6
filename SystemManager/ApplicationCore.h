#pragma once
// The application core of the program, brought up in the program's fixed order (meta types,
// GUI singletons, event logger, network framework, image factory, drawing utility, system
// manager, polling) and taken down in the program's order. main uses it, and so do the helper
// copy of the application and the benchmarks, so all of them run the same start-up. The main
// window, if any, is the caller's: its engine is handed to Shutdown, which deletes it where the
// program does. Create it after the QApplication.
#include "SystemManager/ApplicationFramework.h"

#include <QString>

class QCoreApplication;
class QObject;
class cEventLoggerController;
class cSystemManager;

class cApplicationCore
{
public:
    // filterEvents: the system manager watches the application's events, as in the program.
    // applicationName, when given, is set once the event logger runs (as the program does).
    cApplicationCore(QCoreApplication& app, bool filterEvents, QString const& applicationName = QString());
    ~cApplicationCore();
    cApplicationCore(cApplicationCore const&) = delete;
    cApplicationCore& operator=(cApplicationCore const&) = delete;

    cSystemManager* SystemManager() const { return mSystemManager; }

    // The program's font (Arial 17, mixed case), which every page is laid out for; set before
    // the main window is loaded.
    static void SetProgramFont();
    // The program's controls: the Material style, with the controls whose ripple the software
    // scene graph draws in the wrong place taken from the program's own resources. Set before
    // the first control is made.
    static void SetProgramStyle();

    // The program's shutdown order; engine (the main window's, or null) goes once discovery
    // has stopped. Does nothing the second time.
    void Shutdown(QObject* engine = nullptr);

private:
    cEventLoggerController* mLogger = nullptr;
    cApplicationFramework mFramework;
    cSystemManager* mSystemManager = nullptr;
};
