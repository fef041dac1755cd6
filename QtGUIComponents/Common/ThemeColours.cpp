/*
 * Builds the colour table once, in the constructor, and hands the same object to C++ through
 * Instance and to the QML engine through SingletonProvider. CreateGlobal has to run before either
 * of them, because Instance does not create the table: it traces an error and returns null. The
 * constructor also registers the sub-table types, so their fields are readable in QML as soon as
 * the object exists.
 */
#include "QtGUIComponents/Common/ThemeColours.h"

#include "TWNet/Core/Trace.h"

#include <QMetaType>
#include <QQmlEngine>

// Stays null until CreateGlobal runs, so start-up code that needs a colour has to come after that
// call.
cThemeColours* gThemeColours = nullptr;

cThemeColours* cThemeColours::Instance()
{
    if (gThemeColours == nullptr)
        TRACE_ERR("gThemeColours is NULL");
    return gThemeColours;
}

QObject* cThemeColours::SingletonProvider(QQmlEngine*, QJSEngine*)
{
    cThemeColours* theme = Instance();
    // An engine takes ownership of the object its singleton provider returns unless told
    // otherwise. Without CppOwnership it would delete the global table on shutdown and leave
    // gThemeColours dangling.
    if (theme != nullptr)
        QQmlEngine::setObjectOwnership(theme, QQmlEngine::CppOwnership);
    return theme;
}

cThemeColours* cThemeColours::CreateGlobal()
{
    // A second call returns the existing table, so references taken from it earlier stay valid.
    if (gThemeColours == nullptr)
        gThemeColours = new cThemeColours();
    return gThemeColours;
}

cThemeColours::cThemeColours()
{
    QColor const white(0xff, 0xff, 0xff);
    QColor const black(0x00, 0x00, 0x00);
    QColor const grey(0x7f, 0x7f, 0x7f);
    QColor const light(0xe1, 0xe1, 0xe1);
    QColor const red(0xff, 0x00, 0x00);
    QColor const green(0x00, 0xff, 0x00);
    QColor const blue(0x00, 0x00, 0xff);
    QColor const yellow(0xff, 0xff, 0x00);
    QColor const magenta(0xff, 0x00, 0xff);
    QColor const cyan(0x00, 0xff, 0xff);

    mGRGraphActive = cGRGraphColours(white, 2.0, white, black);
    // Both fill ends have the same tone, so the fill shows no gradient, unlike the white to black
    // of the active graph.
    mGRGraphBypassed = cGRGraphColours(light, 2.0, light, light);

    mPEQGraphActive.overviewColour = yellow;
    mPEQGraphActive.hpfBandColour = green;
    mPEQGraphActive.lpfBandColour = yellow;
    mPEQGraphActive.sideChainLPFBandColour = red;
    mPEQGraphActive.lfBandColour = magenta;
    mPEQGraphActive.lmBandColour = cyan;
    mPEQGraphActive.hmBandColour = blue;
    mPEQGraphActive.hfBandColour = red;
    // Every band gets the same grey. A colour added to cPEQGraphColours has to join this list, or
    // it stays an invalid QColor.
    for (QColor* c : {&mPEQGraphBypassed.overviewColour, &mPEQGraphBypassed.hpfBandColour,
                      &mPEQGraphBypassed.lpfBandColour, &mPEQGraphBypassed.sideChainLPFBandColour,
                      &mPEQGraphBypassed.lfBandColour, &mPEQGraphBypassed.lmBandColour,
                      &mPEQGraphBypassed.hmBandColour, &mPEQGraphBypassed.hfBandColour})
        *c = grey;

    mGraphLine.scaleMajor = QColor(0x3f, 0x3f, 0x3f);
    mGraphLine.scaleMinor = QColor(0x1f, 0x1f, 0x1f);
    mRotaryColours = cRotaryColours(black, red);

    mMainThemeColour = light;
    mPEQZeroLineColour = white;
    mTFTActiveColour = QColor(0xf7, 0xad, 0x34);
    mBlockingLayerColour = QColor(0, 0, 0, 128);
    mVirtualSoundCheckColour = QColor(0xff, 0x5a, 0x00);
    mPanIndicatorColour = red;
    mRoutingPostColour = QColor(0xb4, 0x11, 0xcc);
    mRoutingPreColour = QColor(0x1e, 0xf0, 0x1e);
    // All eight arguments are QColor, so a swapped pair still compiles; keep the constructor's
    // order, in which yellow comes before blue.
    mLEDColours = cLEDColours(black, red, green, yellow, blue, magenta, cyan, white);

    // The arguments are positional: the third and fourth share one orange, and red.darker(130)
    // divides the brightness by 1.3, taking 255 to about 196.
    mListItem = cListItemColours(QColor(0xb9, 0xdf, 0xf9), QColor(0x39, 0xb5, 0x4a), QColor(0xf1, 0x94, 0x29),
                                 QColor(0xf1, 0x94, 0x29), QColor(0xf9, 0xed, 0x32), QColor(0x00, 0xae, 0xef),
                                 QColor(0x39, 0xb5, 0x4a), QColor(0x0a, 0x5a, 0x78), QColor(0x3c, 0x3c, 0x3c),
                                 red.darker(130), black, QColor(0x58, 0x59, 0x5b), green);

    mCopyColour = green;
    mPasteColour = blue;
    mResetColour = red;
    mListenColour = yellow;

    mBankViewColours.masterSectionBackground = grey;
    mBankViewColours.stripBackground = black;
    mBankViewColours.selectedStripBackground = green;
    mBankViewColours.stripBorder = grey;
    mBankViewColours.geqFaderFlip = red;

    mFormBackgroundColour = QColor(0x82, 0x82, 0x82);
    mAMMColours.amm1 = grey;
    mAMMColours.amm2 = grey;
    mAMMColours.amm3 = grey;
    mAMMColours.amm4 = grey;

    // QML reads the fields of the sub-tables through their meta-types.
    qRegisterMetaType<cLEDColours>("cLEDColours");
    qRegisterMetaType<cRotaryColours>("cRotaryColours");
    qRegisterMetaType<cGRGraphColours>("cGRGraphColours");
    qRegisterMetaType<cPEQGraphColours>("cPEQGraphColours");
    qRegisterMetaType<cGraphLineColours>("cGraphLineColours");
    qRegisterMetaType<cListItemColours>("cListItemColours");
    qRegisterMetaType<cBankViewColours>("cBankViewColours");
    qRegisterMetaType<cAMMColours>("cAMMColours");
}

void cThemeColours::setScaleFactor(qreal factor)
{
    // The comparison is exact: setting 1.0 on a new table emits nothing.
    if (factor == mScaleFactor)
        return;
    mScaleFactor = factor;
    emit scaleFactorChanged();
}
