/*
 * Picks Qt Quick's software renderer by testing the environment, then the platform name, then the
 * device nodes; when none of these calls for it, Qt's own choice stands.
 */
#include "QtGUIComponents/SceneGraphChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace QtGUIComponents
{
bool HasGraphicsDevice()
{
    // Only names are read: no device is opened.
    QDir const dri(QStringLiteral("/dev/dri"));
    // QDir::System is needed because device nodes are not regular files and would otherwise be
    // left out.
    if (!dri.entryList({QStringLiteral("renderD*"), QStringLiteral("card*")}, QDir::System | QDir::Files).isEmpty())
        return true;
    return QFileInfo::exists(QStringLiteral("/dev/nvidia0"));
}

void ChooseSceneGraph()
{
    // An empty value counts as unset.
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        return;
    QString const platform = QGuiApplication::platformName();
    bool const offscreen = platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
    if (offscreen || !HasGraphicsDevice())
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
}
}
