#include "QtGUIComponents/GuiSingletons.h"

#include "QtGUIComponents/Common/ThemeColours.h"
#include "QtGUIComponents/Widgets/FontManager.h"
#include "QtGUIComponents/Widgets/UISettings.h"

namespace QtGUIComponents
{
void CreateGuiSingletons(float screenScale)
{
    cFontManager::Init(screenScale);
    cUISettings::CreateGlobal();
    cThemeColours::CreateGlobal();
}
}
