#include "QtGUIComponents/GuiSingletons.h"

#include "QtGUIComponents/Common/ThemeColours.h"
#include "QtGUIComponents/Widgets/FontManager.h"
#include "QtGUIComponents/Widgets/UISettings.h"

#include <QGuiApplication>
#include <QQuickWindow>

namespace QtGUIComponents
{
void CreateGuiSingletons(float screenScale)
{
    // The offscreen platform has no OpenGL: windows shown there (the QML tests) render with
    // the scene graph's software renderer unless a backend was chosen explicitly.
    if (QGuiApplication::platformName() == QLatin1String("offscreen") && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    cFontManager::Init(screenScale);
    cUISettings::CreateGlobal();
    cThemeColours::CreateGlobal();
}
}
