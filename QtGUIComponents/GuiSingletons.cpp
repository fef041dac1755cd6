/*
 * Settles the scene graph first, because Qt Quick accepts a backend only before its first window,
 * then creates the font, settings and colour objects.
 */
#include "QtGUIComponents/GuiSingletons.h"
#include "QtGUIComponents/SceneGraphChoice.h"

#include "QtGUIComponents/Common/ThemeColours.h"
#include "QtGUIComponents/Widgets/FontManager.h"
#include "QtGUIComponents/Widgets/UISettings.h"

#include <QGuiApplication>
#include <QQuickWindow>

namespace QtGUIComponents
{
void CreateGuiSingletons(float screenScale)
{
    ChooseSceneGraph();
    cFontManager::Init(screenScale);
    cUISettings::CreateGlobal();
    cThemeColours::CreateGlobal();
}
}
