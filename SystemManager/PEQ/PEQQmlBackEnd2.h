#pragma once
// The back end of the PEQ graph (PEQBrindlet.qml): the axes (a logarithmic frequency axis
// from 20 Hz to 20 kHz across the pixel width, a linear gain axis from gainRangeMax at the top
// to gainRangeMin at the bottom), the scale's lines and labels, the bands with their response
// curves, the combined curve (the sum of the bands that take part; a bypassed band adds only
// the flat section its unit then runs, when the driver knows it), and the binding to a driver
// (any cPEQDriverInterface), whose values it shows and to which it passes dragged values.
// Setters only mark bands dirty; a 20 ms tick recomputes each dirty band once and then the
// combined curve. GUI thread only.
#include "SystemManager/QObjectCppOwned.h"

#include "TWNet/Core/TWNetTypes.h"

#include <QList>
#include <QPointer>
#include <QQmlListProperty>
#include <vector>

class cPEQDriverInterface;
class cPEQQmlBandBase2;
class cPEQScaleText;
class QPainterPathWrapper;
class QQuickItem;
class QTimer;

class cPEQQmlBackEnd2 : public cQObjectCppOwned
{
    Q_OBJECT
    Q_PROPERTY(cPEQDriverInterface* driver READ driver WRITE setDriver NOTIFY driverChanged)
    Q_PROPERTY(QPainterPathWrapper* svgPathDataScaleMinor READ svgPathDataScaleMinor CONSTANT)
    Q_PROPERTY(QPainterPathWrapper* svgPathDataScaleMajor READ svgPathDataScaleMajor CONSTANT)
    Q_PROPERTY(QPainterPathWrapper* combinedPath READ combinedPath CONSTANT)
    Q_PROPERTY(QPainterPathWrapper* combinedPathLine READ combinedPathLine CONSTANT)
    Q_PROPERTY(QQmlListProperty<cPEQScaleText> scaleTextList READ scaleTextList NOTIFY scaleTextListChanged)
    Q_PROPERTY(QQmlListProperty<cPEQQmlBandBase2> bandList READ bandList NOTIFY bandListChanged)
    Q_PROPERTY(double zeroYPos READ zeroYPos NOTIFY zeroYPosChanged)
    Q_PROPERTY(int gainRangeMin READ gainRangeMin WRITE setGainRangeMin NOTIFY gainRangeChanged)
    Q_PROPERTY(int gainRangeMax READ gainRangeMax WRITE setGainRangeMax NOTIFY gainRangeChanged)
    Q_PROPERTY(bool overviewMode READ overviewMode WRITE setOverviewMode NOTIFY overviewModeChanged)
    Q_PROPERTY(bool fillFromMin READ fillFromMin WRITE setFillFromMin NOTIFY fillFromMinChanged)
    Q_PROPERTY(bool allowSizeChanges READ allowSizeChanges WRITE setAllowSizeChanges NOTIFY allowSizeChangesChanged)
    Q_PROPERTY(float yScaleMargin READ yScaleMargin WRITE setYScaleMargin NOTIFY yScaleMarginChanged)
    Q_PROPERTY(float xScaleMargin READ xScaleMargin WRITE setXScaleMargin NOTIFY xScaleMarginChanged)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY heightChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(bool fullyBypassed READ fullyBypassed NOTIFY fullyBypassedChanged)
public:
    // Frequency words of the axis ends (20 Hz and 20 kHz, truncated).
    static constexpr UWORD FREQUENCY_AXIS_MIN = 10699;
    static constexpr UWORD FREQUENCY_AXIS_MAX = 56621;
    static constexpr int DEFAULT_PIXEL_WIDTH = 649;
    static constexpr int DEFAULT_PIXEL_HEIGHT = 325;
    static constexpr int TICK_MS = 20;

    explicit cPEQQmlBackEnd2(QQuickItem* parent = nullptr);
    ~cPEQQmlBackEnd2() override;

    // ---- QML properties
    cPEQDriverInterface* driver() const { return mDriver; }
    void setDriver(cPEQDriverInterface* driver);
    QPainterPathWrapper* svgPathDataScaleMinor() const { return mScaleMinor; }
    QPainterPathWrapper* svgPathDataScaleMajor() const { return mScaleMajor; }
    QPainterPathWrapper* combinedPath() const { return mCombinedPath; }
    QPainterPathWrapper* combinedPathLine() const { return mCombinedPathLine; }
    QQmlListProperty<cPEQScaleText> scaleTextList();
    QQmlListProperty<cPEQQmlBandBase2> bandList();
    double zeroYPos() const;
    int gainRangeMin() const { return mGainRangeMin; }
    int gainRangeMax() const { return mGainRangeMax; }
    // Stored as signed bytes; they take effect at the next size change (or the start).
    void setGainRangeMin(int dB);
    void setGainRangeMax(int dB);
    bool overviewMode() const { return mOverviewMode; }
    void setOverviewMode(bool on);
    bool fillFromMin() const { return mFillFromMin; }
    void setFillFromMin(bool on);
    bool allowSizeChanges() const { return mAllowSizeChanges; }
    void setAllowSizeChanges(bool allow);
    float yScaleMargin() const { return float(mYScaleMargin); }
    void setYScaleMargin(float margin);
    float xScaleMargin() const { return float(mXScaleMargin); }
    void setXScaleMargin(float margin);
    double height() const { return mHeight; }
    void setHeight(double height);
    double width() const { return mWidth; }
    void setWidth(double width);
    bool fullyBypassed() const { return mFullyBypassed; }

    // Called once, by the graph item when it is complete: the size state, the forwarding of
    // dragged values to the driver, the tick.
    Q_INVOKABLE void setQMLPEQObjectAndStart(QQuickItem* graph);
    // Every selected band's width changes with the pinch.
    Q_INVOKABLE void setPinchDelta(double millimetres);

    // ---- axes
    double GetGraphPosFromGain(double dB) const;
    GAIN GetGainFromGraphPos(UWORD y) const;
    UWORD GetFreqFromGraphPos(UWORD x) const;
    double GetGraphPosFromFreq(UWORD freqWord) const;
    int PixelWidth() const { return mPixelWidth; }
    int PixelHeight() const { return mPixelHeight; }
    double PixelsPerDB() const { return mPixelsPerDB; }

    // ---- bands
    int BandCount() const { return mBands.size(); }
    cPEQQmlBandBase2* BandAt(int index) const;
    // The band's place in the list, or -1.
    int BandIndex(cPEQQmlBandBase2 const* band) const;
    void AppendBand(cPEQQmlBandBase2* band);
    void ClearBands();
    QList<cPEQScaleText*> const& ScaleTexts() const { return mScaleTexts; }
    // The level of the combined curve at each column, in dB.
    std::vector<double> const& CombinedResponse() const { return mCombinedResponse; }

    void ResetDriver();

public slots:
    void PEQDriverDestroyed();
    // The driver's values, for band number band (anything beyond the list is logged).
    void SetBandGain(unsigned int band, GAIN gain);
    void SetBandFreq(unsigned int band, UWORD freq);
    void SetBandQualityFactor(unsigned int band, UWORD width);
    void SetBandType(unsigned int band, UBYTE type);
    void SetBandFreqRange(unsigned int band, UWORD min, UWORD max);
    void SetBypass(unsigned int band, bool bypassed);
    void SetFullyBypassed(bool bypassed);
    // A band's value, passed to the driver.
    void BandFreqChanged(int band);
    void BandGainChanged(int band);
    void BandQualityFactorChanged(int band);
    void BandFreqRangeChanged(int band);
    void BandTypeChanged(int band);
    // A band's value, read (0 for a band beyond the list).
    int GetBandFreq(int band) const;
    int GetBandGain(int band) const;
    int GetBandQualityFactor(int band) const;
    int GetBandFreqRangeMin(int band) const;
    int GetBandFreqRangeMax(int band) const;
    int GetBandType(int band) const;
    void InternalActionTick();

signals:
    void driverChanged();
    void scaleTextListChanged();
    void bandListChanged();
    void zeroYPosChanged();
    void gainRangeChanged();
    void overviewModeChanged();
    void fillFromMinChanged();
    void allowSizeChangesChanged();
    void yScaleMarginChanged();
    void xScaleMarginChanged();
    void heightChanged(double height);
    void widthChanged(double width);
    void fullyBypassedChanged(bool bypassed);

private:
    void qmlSizeChanged();
    // Pixels per dB, the bands' columns and the scale from the stored size.
    void RecomputeSize(bool markBandsDirty);
    void UpdateScale();
    void UpdateCombinedCalculation();
    cPEQQmlBandBase2* ValidBand(unsigned int band, bool withIndex, char const* what) const;

    static void AppendBand(QQmlListProperty<cPEQQmlBandBase2>* list, cPEQQmlBandBase2* band);
    static int CountBands(QQmlListProperty<cPEQQmlBandBase2>* list);
    static cPEQQmlBandBase2* BandAt(QQmlListProperty<cPEQQmlBandBase2>* list, int index);
    static void ClearBands(QQmlListProperty<cPEQQmlBandBase2>* list);
    static int CountScaleTexts(QQmlListProperty<cPEQScaleText>* list);
    static cPEQScaleText* ScaleTextAt(QQmlListProperty<cPEQScaleText>* list, int index);

    // The tick runs while the graph is visible (or there is no graph item).
    void GraphShownChanged();

    cPEQDriverInterface* mDriver = nullptr;
    QTimer* mTimer = nullptr;
    QPointer<QQuickItem> mGraphItem;
    QMetaObject::Connection mGraphShownConnection;
    bool mAllowSizeChanges = false;
    QPainterPathWrapper* mCombinedPath;
    QPainterPathWrapper* mCombinedPathLine;
    bool mFillFromMin = false;
    bool mOverviewMode = false;
    QPainterPathWrapper* mScaleMinor;
    QPainterPathWrapper* mScaleMajor;
    int mPixelWidth = DEFAULT_PIXEL_WIDTH;
    int mPixelHeight = DEFAULT_PIXEL_HEIGHT;
    double mPixelsPerDB = 8.125;
    double mXScaleMargin = 0;
    double mYScaleMargin = 0;
    signed char mGainRangeMin = -20;
    signed char mGainRangeMax = 20;
    bool mCombinedDirty = false;
    bool mScaleDirty = false;
    QList<cPEQScaleText*> mScaleTexts;
    QList<cPEQQmlBandBase2*> mBands;
    std::vector<cPEQQmlBandBase2*> mCombinedBands;
    std::vector<double> mCombinedResponse;
    bool mFullyBypassed = false;
    double mHeight = 10.0;
    double mWidth = 10.0;
};
