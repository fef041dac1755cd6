/*
 * Wraps the shared font manager in a singleton: Init has to run before Instance, and Cleanup
 * clears the pointer, so Instance is fatal again until another Init.
 */
#include "SystemManager/TestingModulesFontManager.h"

#include "QtGUIComponents/Widgets/FontManager.h"

#include <QtGlobal>

cTestingModulesFontManager* cTestingModulesFontManager::sInstance = nullptr;

void cTestingModulesFontManager::Init()
{
    if (sInstance != nullptr)
        return;
    cFontManager::Init(1.0f);
    sInstance = new cTestingModulesFontManager(*cFontManager::Instance());
}

cTestingModulesFontManager* cTestingModulesFontManager::Instance()
{
    if (sInstance == nullptr)
        qFatal("%s: Cannot use fonts before Init in main e.g. globals", __FILE__);
    return sInstance;
}

void cTestingModulesFontManager::Cleanup()
{
    // The wrapper goes first, as it refers to the font manager cleaned up below.
    delete sInstance;
    sInstance = nullptr;
    cFontManager::Cleanup();
}
