// Qt Quick Test runner: registers the library's QML types and provider before the tests load.
#include "SanitizerDefaults.h"
#include <QQmlEngine>
#include <QtQuickTest>

#include "QtGUIComponents/QtGUIComponentsRegistration.h"

class cQmlTestSetup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable() { QtGUIComponents::RegisterQmlTypes(); }
    void qmlEngineAvailable(QQmlEngine* engine) { QtGUIComponents::InstallInEngine(*engine); }
};

QUICK_TEST_MAIN_WITH_SETUP(zrx_qml, cQmlTestSetup)

#include "main.moc"
