#pragma once
// The program in a timing program's child process: brought up as its main brings it up, in
// its order (GUI singletons, framework with the unit finder, system manager, the main window
// from "qrc:/main.qml"), and taken down in its shutdown order when it goes.
#include "BenchSupport.h"
#include "MainWindowBench.h"
#include "SystemManager/ApplicationCore.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerRegistration.h"
#include "tests/fixtures/EventLoopWait.h"

#include <QApplication>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSettings>
#include <QUrl>

namespace nBench {

class cProgramChild
{
public:
    cProgramChild(int& argc, char** argv) : mApp(Prepared(argc), argv), mCore(mApp, true)
    {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        mEngine = new QQmlApplicationEngine;
        PrepareQmlEngine(*mEngine, *SM());
        mEngine->load(QUrl(QStringLiteral("qrc:/main.qml")));
    }
    ~cProgramChild() { mCore.Shutdown(mEngine); }
    cProgramChild(cProgramChild const&) = delete;
    cProgramChild& operator=(cProgramChild const&) = delete;

    bool Loaded() const { return !mEngine->rootObjects().isEmpty(); }
    cSystemManager* SM() { return mCore.SystemManager(); }
    // The main window once the splash has gone and the connect page shows the item of that
    // name; null when that does not come in time.
    QQuickWindow* WaitForConnectPage(QString const& item, int timeoutMs)
    {
        QQuickWindow* window = nullptr;
        bool const shown = nBench::WaitFor([&] {
            window = nullptr;
            for (QWindow* w : QGuiApplication::topLevelWindows())
                if (w->objectName() == QLatin1String("mainWindow") && w->isVisible())
                    window = qobject_cast<QQuickWindow*>(w);
            if (!window)
                return false;
            for (QWindow* w : QGuiApplication::topLevelWindows())
                if (w != window && w->isVisible())
                    return false;
            return Visible(window, item);
        }, timeoutMs);
        return shown ? window : nullptr;
    }

private:
    static int& Prepared(int& argc)
    {
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
        cApplicationCore::SetProgramFont();
        QCoreApplication::setOrganizationName(QStringLiteral("Tarnwell"));
        qputenv("QT_QUICK_CONTROLS_STYLE", "Material");
        return argc;
    }

    QApplication mApp;
    cApplicationCore mCore;
    QQmlApplicationEngine* mEngine = nullptr;
};

} // namespace nBench
