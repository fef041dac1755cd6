#pragma once
// The fonts every painter and legacy control shares: 29 fixed Arial fonts, their copies scaled
// for the screen (each with its metrics), and three text styles pairing a font with a colour.
// Built once on the GUI thread by Init, before the QML engine exists, and only read after
// that, also from the image-loading thread; Init fills every metrics cache, so no reader ever
// writes into it.
#include <QColor>
#include <QFont>

class cFontManager
{
public:
    static constexpr int FONT_COUNT = 29;

    // A scaled font with its metrics (height = ascent + descent + 1).
    struct sScaledFont {
        QFont mFont;
        bool mMetricsValid = false;
        int mAscent = 0;
        int mDescent = 0;
        int mHeight = 0;

        // Reads the metrics from the font when they are not valid yet (GUI thread).
        void FillMetrics();
    };

    // A text style: a scaled font and a colour.
    struct sStyledFont {
        sScaledFont const& mFont;
        QColor const& mColour;
    };

    // Builds the font manager with the screen scale (the program uses 1.0) and fills every
    // metrics cache; a second call does nothing. The program's start-up calls it after the
    // QML types are registered, and so does the QML test set-up.
    static void Init(float scale);
    // The font manager; calling it before Init stops the program.
    static cFontManager* Instance();
    // Deletes the font manager, so that Init can build it again.
    static void Cleanup();
    static bool IsInitialised();

    // Base font i, its scaled entry i, and the three text styles.
    QFont mBaseFonts[FONT_COUNT];
    sScaledFont mScaledFonts[FONT_COUNT];
    sStyledFont mStyledFont1; // scaled entry 15, white
    sStyledFont mStyledFont2; // scaled entry 15, grey #828282
    sStyledFont mStyledFont3; // scaled entry 15, black

    static QColor const STYLE_WHITE;
    static QColor const STYLE_GREY;
    static QColor const STYLE_BLACK;

private:
    explicit cFontManager(float scale);
    cFontManager(cFontManager const&) = delete;
    cFontManager& operator=(cFontManager const&) = delete;

    static cFontManager* sInstance;
};
