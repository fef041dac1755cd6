#pragma once
// A text style of the widget library: a font entry of the font manager (with its cached
// metrics) and a text colour, both shared, copied by value.
#include "QtGUIComponents/Widgets/FontManager.h"

#include <QColor>

struct sFontStyle {
    // Opaque red: a style nobody chose shows itself.
    static const QColor& UnsetColour()
    {
        static const QColor red(255, 0, 0);
        return red;
    }
    // The font manager's black 12-point style (stops the program before the manager exists).
    static sFontStyle Default()
    {
        cFontManager* fonts = cFontManager::Instance();
        return sFontStyle{&fonts->mStyledFont3.mFont, &fonts->mStyledFont3.mColour};
    }

    const cFontManager::sScaledFont* Font = nullptr;
    const QColor* Colour = &UnsetColour();
};
