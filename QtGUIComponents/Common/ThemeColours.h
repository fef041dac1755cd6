/*
 * Groups related colours into small value types and exposes them as properties of one QObject,
 * cThemeColours. QML reaches a nested colour in two steps: the property of cThemeColours yields
 * the sub-table, and the sub-table's own property yields the colour. The CONSTANT properties have
 * no notify signal, so a binding to them is not told of a later change; their values have to be in
 * place before QML reads them. scaleFactor is the exception, and its signal makes bindings read it
 * again. C++ code uses the getters of cThemeColours instead.
 */
#pragma once
// The theme table: the shared colours, line widths and spacings of the user interface, the
// QML singleton "Theme" of the module "ThemeColours" 1.0 and the global gThemeColours. Every
// value is fixed when the table is built; only scaleFactor can be written.
#include <QColor>
#include <QObject>
#include <QString>

// SingletonProvider takes these two by pointer only, so forward declarations are enough and users
// of the header need not include the QML headers.
class QQmlEngine;
class QJSEngine;

// Line and fill of one graph. The table holds two of these, one for the active and one for the
// bypassed state, so a view can switch by choosing the other object.
class cGRGraphColours
{
    // Q_GADGET gives a plain value class readable properties without making it a QObject. The
    // class stays copyable, which a QObject is not, and it can have no signals.
    Q_GADGET
    Q_PROPERTY(QColor mainLineColour MEMBER mainLineColour CONSTANT)
    Q_PROPERTY(qreal mainLineWidth MEMBER mainLineWidth CONSTANT)
    Q_PROPERTY(QColor fillColourTop MEMBER fillColourTop CONSTANT)
    Q_PROPERTY(QColor fillColourBottom MEMBER fillColourBottom CONSTANT)
public:
    // Needed because the members of cThemeColours are default-constructed first and assigned in
    // its constructor body; the meta-type system also requires a default constructor.
    cGRGraphColours() = default;
    // The order is line, width, top, bottom. The two fill colours have the same type, so swapping
    // them compiles and turns the fill upside down.
    cGRGraphColours(QColor line, qreal lineWidth, QColor top, QColor bottom)
        : mainLineColour(line), mainLineWidth(lineWidth), fillColourTop(top), fillColourBottom(bottom)
    {
    }
    QColor mainLineColour;
    // Initialised here because a qreal has no default value of its own; a default-constructed
    // QColor is already well defined, as an invalid colour.
    qreal mainLineWidth = 0.0;
    QColor fillColourTop;
    QColor fillColourBottom;
};

// One colour per band plus one for the overview. There is no constructor taking values: the eight
// fields are assigned by name, which avoids mixing up arguments of the same type. A field left out
// stays an invalid QColor. A new field also needs a Q_PROPERTY line, or QML cannot read it.
class cPEQGraphColours
{
    Q_GADGET
    Q_PROPERTY(QColor overviewColour MEMBER overviewColour CONSTANT)
    Q_PROPERTY(QColor hpfBandColour MEMBER hpfBandColour CONSTANT)
    Q_PROPERTY(QColor lpfBandColour MEMBER lpfBandColour CONSTANT)
    Q_PROPERTY(QColor sideChainLPFBandColour MEMBER sideChainLPFBandColour CONSTANT)
    Q_PROPERTY(QColor lfBandColour MEMBER lfBandColour CONSTANT)
    Q_PROPERTY(QColor lmBandColour MEMBER lmBandColour CONSTANT)
    Q_PROPERTY(QColor hmBandColour MEMBER hmBandColour CONSTANT)
    Q_PROPERTY(QColor hfBandColour MEMBER hfBandColour CONSTANT)
public:
    QColor overviewColour;
    QColor hpfBandColour;
    QColor lpfBandColour;
    QColor sideChainLPFBandColour;
    QColor lfBandColour;
    QColor lmBandColour;
    QColor hmBandColour;
    QColor hfBandColour;
};

// Colours of the major and minor scale lines, assigned by name. The table keeps a single object of
// this type, with no separate set for bypassed graphs.
class cGraphLineColours
{
    Q_GADGET
    Q_PROPERTY(QColor scaleMajor MEMBER scaleMajor CONSTANT)
    Q_PROPERTY(QColor scaleMinor MEMBER scaleMinor CONSTANT)
public:
    QColor scaleMajor;
    QColor scaleMinor;
};

class cRotaryColours
{
    Q_GADGET
    Q_PROPERTY(QColor tickColour MEMBER tickColour CONSTANT)
    Q_PROPERTY(QColor arcColour MEMBER arcColour CONSTANT)
public:
    cRotaryColours() = default;
    // The tick colour comes first, then the arc: the table passes black and red, giving black
    // ticks and a red arc.
    cRotaryColours(QColor tick, QColor arc) : tickColour(tick), arcColour(arc) {}
    QColor tickColour;
    QColor arcColour;
};

// One colour for the unlit state and seven for lit ones. The fields are named after colours, but
// their values are whatever the table's constructor passes in.
class cLEDColours
{
    Q_GADGET
    Q_PROPERTY(QColor off MEMBER off CONSTANT)
    Q_PROPERTY(QColor red MEMBER red CONSTANT)
    Q_PROPERTY(QColor green MEMBER green CONSTANT)
    Q_PROPERTY(QColor yellow MEMBER yellow CONSTANT)
    Q_PROPERTY(QColor blue MEMBER blue CONSTANT)
    Q_PROPERTY(QColor magenta MEMBER magenta CONSTANT)
    Q_PROPERTY(QColor cyan MEMBER cyan CONSTANT)
    Q_PROPERTY(QColor white MEMBER white CONSTANT)
public:
    cLEDColours() = default;
    // The parameter order matches the field order: off, red, green, yellow, blue, magenta, cyan,
    // white. A new colour has to be added to the field, the property, this constructor and its
    // call.
    cLEDColours(QColor o, QColor r, QColor g, QColor y, QColor b, QColor m, QColor c, QColor w)
        : off(o), red(r), green(g), yellow(y), blue(b), magenta(m), cyan(c), white(w)
    {
    }
    QColor off;
    QColor red;
    QColor green;
    QColor yellow;
    QColor blue;
    QColor magenta;
    QColor cyan;
    QColor white;
};

// Border and fill colours for the states of a list entry. The type only stores them; which state
// wins when several apply is decided by the code that reads it.
class cListItemColours
{
    Q_GADGET
    Q_PROPERTY(QColor defaultBorderColour MEMBER defaultBorderColour CONSTANT)
    Q_PROPERTY(QColor selectedBorderColour MEMBER selectedBorderColour CONSTANT)
    Q_PROPERTY(QColor selectedSpecialNextColour MEMBER selectedSpecialNextColour CONSTANT)
    Q_PROPERTY(QColor selectedSpecialColour MEMBER selectedSpecialColour CONSTANT)
    Q_PROPERTY(QColor selectedNextColour MEMBER selectedNextColour CONSTANT)
    Q_PROPERTY(QColor selectedColour MEMBER selectedColour CONSTANT)
    Q_PROPERTY(QColor nextColour MEMBER nextColour CONSTANT)
    Q_PROPERTY(QColor holdColour MEMBER holdColour CONSTANT)
    Q_PROPERTY(QColor inactiveColour MEMBER inactiveColour CONSTANT)
    Q_PROPERTY(QColor overwriteColour MEMBER overwriteColour CONSTANT)
    Q_PROPERTY(QColor unselectedColour MEMBER unselectedColour CONSTANT)
    Q_PROPERTY(QColor inactiveBorderColour MEMBER inactiveBorderColour CONSTANT)
    Q_PROPERTY(QColor recallProgressColour MEMBER recallProgressColour CONSTANT)
public:
    cListItemColours() = default;
    // Takes thirteen colours in field order. Since they all have one type, the compiler cannot
    // catch a misplaced argument, so a field inserted in the middle shifts the meaning of those
    // after it at the call.
    cListItemColours(QColor defaultBorder, QColor selectedBorder, QColor selectedSpecialNext, QColor selectedSpecial,
                     QColor selectedNext, QColor selected, QColor next, QColor hold, QColor inactive,
                     QColor overwrite, QColor unselected, QColor inactiveBorder, QColor recallProgress)
        : defaultBorderColour(defaultBorder),
          selectedBorderColour(selectedBorder),
          selectedSpecialNextColour(selectedSpecialNext),
          selectedSpecialColour(selectedSpecial),
          selectedNextColour(selectedNext),
          selectedColour(selected),
          nextColour(next),
          holdColour(hold),
          inactiveColour(inactive),
          overwriteColour(overwrite),
          unselectedColour(unselected),
          inactiveBorderColour(inactiveBorder),
          recallProgressColour(recallProgress)
    {
    }
    QColor defaultBorderColour;
    QColor selectedBorderColour;
    // Kept apart from selectedSpecialColour although the table gives both the same value, so
    // either can be changed alone.
    QColor selectedSpecialNextColour;
    QColor selectedSpecialColour;
    QColor selectedNextColour;
    QColor selectedColour;
    QColor nextColour;
    QColor holdColour;
    QColor inactiveColour;
    QColor overwriteColour;
    QColor unselectedColour;
    QColor inactiveBorderColour;
    QColor recallProgressColour;
};

// Five colours for the bank view, assigned by name like those of cPEQGraphColours, so the field
// order does not matter to the code that fills them.
class cBankViewColours
{
    Q_GADGET
    Q_PROPERTY(QColor masterSectionBackground MEMBER masterSectionBackground CONSTANT)
    Q_PROPERTY(QColor stripBackground MEMBER stripBackground CONSTANT)
    Q_PROPERTY(QColor selectedStripBackground MEMBER selectedStripBackground CONSTANT)
    Q_PROPERTY(QColor stripBorder MEMBER stripBorder CONSTANT)
    Q_PROPERTY(QColor geqFaderFlip MEMBER geqFaderFlip CONSTANT)
public:
    QColor masterSectionBackground;
    QColor stripBackground;
    QColor selectedStripBackground;
    QColor stripBorder;
    QColor geqFaderFlip;
};

// Four separate fields, although the table sets them all to the same grey; each can be given its
// own colour without touching QML.
class cAMMColours
{
    Q_GADGET
    Q_PROPERTY(QColor amm1 MEMBER amm1 CONSTANT)
    Q_PROPERTY(QColor amm2 MEMBER amm2 CONSTANT)
    Q_PROPERTY(QColor amm3 MEMBER amm3 CONSTANT)
    Q_PROPERTY(QColor amm4 MEMBER amm4 CONSTANT)
public:
    QColor amm1;
    QColor amm2;
    QColor amm3;
    QColor amm4;
};

// The declarations need complete types and global scope, so they come after the classes. They let
// a sub-table travel in a QVariant, and qRegisterMetaType in the cThemeColours constructor depends
// on them. A new sub-table needs both steps.
Q_DECLARE_METATYPE(cGRGraphColours)
Q_DECLARE_METATYPE(cPEQGraphColours)
Q_DECLARE_METATYPE(cGraphLineColours)
Q_DECLARE_METATYPE(cRotaryColours)
Q_DECLARE_METATYPE(cLEDColours)
Q_DECLARE_METATYPE(cListItemColours)
Q_DECLARE_METATYPE(cBankViewColours)
Q_DECLARE_METATYPE(cAMMColours)

class cThemeColours : public QObject
{
    Q_OBJECT
    Q_PROPERTY(cGRGraphColours grGraphActive MEMBER mGRGraphActive CONSTANT)
    Q_PROPERTY(cGRGraphColours grGraphBypassed MEMBER mGRGraphBypassed CONSTANT)
    Q_PROPERTY(cPEQGraphColours peqGraphActive MEMBER mPEQGraphActive CONSTANT)
    Q_PROPERTY(cPEQGraphColours peqGraphBypassed MEMBER mPEQGraphBypassed CONSTANT)
    Q_PROPERTY(cGraphLineColours graphLine MEMBER mGraphLine CONSTANT)
    Q_PROPERTY(cRotaryColours rotaryColours MEMBER mRotaryColours CONSTANT)
    Q_PROPERTY(QColor mainThemeColour MEMBER mMainThemeColour CONSTANT)
    Q_PROPERTY(QColor peqZeroLineColour MEMBER mPEQZeroLineColour CONSTANT)
    Q_PROPERTY(QColor tftActiveColour MEMBER mTFTActiveColour CONSTANT)
    Q_PROPERTY(QColor blockingLayerColour MEMBER mBlockingLayerColour CONSTANT)
    Q_PROPERTY(QColor virtualSoundCheckColour MEMBER mVirtualSoundCheckColour CONSTANT)
    Q_PROPERTY(QColor panIndicatorColour MEMBER mPanIndicatorColour CONSTANT)
    Q_PROPERTY(QColor routingPostColour MEMBER mRoutingPostColour CONSTANT)
    Q_PROPERTY(QColor routingPreColour MEMBER mRoutingPreColour CONSTANT)
    Q_PROPERTY(cLEDColours ledColours MEMBER mLEDColours CONSTANT)
    Q_PROPERTY(qreal scaleFactor READ scaleFactor WRITE setScaleFactor NOTIFY scaleFactorChanged)
    Q_PROPERTY(QString productName MEMBER mProductName CONSTANT)
    Q_PROPERTY(qreal majorSpacing MEMBER mMajorSpacing CONSTANT)
    Q_PROPERTY(qreal minorSpacing MEMBER mMinorSpacing CONSTANT)
    Q_PROPERTY(qreal panelGap MEMBER mPanelGap CONSTANT)
    Q_PROPERTY(qreal maxRoutingBarWidth MEMBER mMaxRoutingBarWidth CONSTANT)
    Q_PROPERTY(cListItemColours listItem MEMBER mListItem CONSTANT)
    Q_PROPERTY(QColor copyColour MEMBER mCopyColour CONSTANT)
    Q_PROPERTY(QColor pasteColour MEMBER mPasteColour CONSTANT)
    Q_PROPERTY(QColor resetColour MEMBER mResetColour CONSTANT)
    Q_PROPERTY(QColor listenColour MEMBER mListenColour CONSTANT)
    Q_PROPERTY(cBankViewColours bankViewColours MEMBER mBankViewColours CONSTANT)
    Q_PROPERTY(QColor formBackgroundColour MEMBER mFormBackgroundColour CONSTANT)
    Q_PROPERTY(int ioCellSize MEMBER mIOCellSize CONSTANT)
    Q_PROPERTY(cAMMColours ammColours MEMBER mAMMColours CONSTANT)
    Q_PROPERTY(qreal editorScaleFactor MEMBER mEditorScaleFactor CONSTANT)
public:
    // Constructing an object does not set gThemeColours; CreateGlobal does that. An object made
    // directly is a separate table that Instance does not return.
    cThemeColours();

    // The object held in gThemeColours; null (with an error trace) when there is none.
    static cThemeColours* Instance();
    // The provider of the QML singleton "Theme": the same object as Instance().
    static QObject* SingletonProvider(QQmlEngine* engine, QJSEngine* scriptEngine);
    // Creates gThemeColours when it does not exist yet (start-up, and the QML test set-up).
    static cThemeColours* CreateGlobal();

    qreal scaleFactor() const { return mScaleFactor; }
    // Emits scaleFactorChanged only when the value differs. The factor is stored as given, so
    // keeping it in a sensible range is up to the caller.
    void setScaleFactor(qreal factor);

    // The sub-table getters return references into this object, valid only as long as it lives;
    // the single colours further down are returned by value.
    cGRGraphColours const& grGraphActive() const { return mGRGraphActive; }
    cGRGraphColours const& grGraphBypassed() const { return mGRGraphBypassed; }
    cPEQGraphColours const& peqGraphActive() const { return mPEQGraphActive; }
    cPEQGraphColours const& peqGraphBypassed() const { return mPEQGraphBypassed; }
    cGraphLineColours const& graphLine() const { return mGraphLine; }
    QColor tftActiveColour() const { return mTFTActiveColour; }
    QColor blockingLayerColour() const { return mBlockingLayerColour; }

signals:
    // Emitted after the new factor is stored, so a slot or binding that calls scaleFactor()
    // already gets the new value.
    void scaleFactorChanged();

private:
    cGRGraphColours mGRGraphActive;
    cGRGraphColours mGRGraphBypassed;
    cPEQGraphColours mPEQGraphActive;
    cPEQGraphColours mPEQGraphBypassed;
    cGraphLineColours mGraphLine;
    cRotaryColours mRotaryColours;
    QColor mMainThemeColour;
    QColor mPEQZeroLineColour;
    QColor mTFTActiveColour;
    QColor mBlockingLayerColour;
    QColor mVirtualSoundCheckColour;
    QColor mPanIndicatorColour;
    QColor mRoutingPostColour;
    QColor mRoutingPreColour;
    cLEDColours mLEDColours;
    qreal mScaleFactor = 1.0;
    QString mProductName;
    // The sizes with an initial value here are final: the constructor assigns colours only, so
    // this is the place to change them.
    qreal mMajorSpacing = 25;
    qreal mMinorSpacing = 8;
    qreal mPanelGap = 12;
    qreal mMaxRoutingBarWidth = 16;
    cListItemColours mListItem;
    QColor mCopyColour;
    QColor mPasteColour;
    QColor mResetColour;
    QColor mListenColour;
    cBankViewColours mBankViewColours;
    QColor mFormBackgroundColour;
    int mIOCellSize = 36;
    cAMMColours mAMMColours;
    // Independent of mScaleFactor: setScaleFactor does not change it.
    qreal mEditorScaleFactor = 1.0;
};

// May be null before CreateGlobal. Instance() returns the same pointer but also traces that case.
extern cThemeColours* gThemeColours;
