#pragma once
// The font singleton of the module test programs: Init builds the shared font manager at the
// scale 1.0 (once) and the singleton, which keeps a reference to it; Instance before Init stops
// the program with a fatal message. The application's own start-up does not use it.
class cFontManager;

class cTestingModulesFontManager
{
public:
    static void Init();
    // The singleton; before Init the program stops ("Cannot use fonts before Init in main
    // e.g. globals", with this source file's name).
    static cTestingModulesFontManager* Instance();
    static void Cleanup();

    cFontManager& FontManager() const { return mFontManager; }

private:
    explicit cTestingModulesFontManager(cFontManager& fontManager) : mFontManager(fontManager) {}
    cTestingModulesFontManager(cTestingModulesFontManager const&) = delete;
    cTestingModulesFontManager& operator=(cTestingModulesFontManager const&) = delete;

    cFontManager& mFontManager;
    static cTestingModulesFontManager* sInstance;
};
