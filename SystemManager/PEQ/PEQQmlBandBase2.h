#pragma once
// One band of the PEQ graph: its settings (frequency, width and gain words, ranges, bypass),
// its response in dB at every pixel column of the graph that owns it, and the two painter
// paths the graph draws from that response (the fill down to 0 dB and the line). A subclass
// says how the band responds; the graph recomputes a band only when it is marked dirty, on
// its 20 ms tick.
#include "SystemManager/QObjectCppOwned.h"

#include "TWNet/Core/TWNetTypes.h"

#include <QColor>
#include <QPointF>
#include <vector>

class cPEQQmlBackEnd2;
class QPainterPathWrapper;

class cPEQQmlBandBase2 : public cQObjectCppOwned
{
    Q_OBJECT
    Q_PROPERTY(QPointF graphDragPoint READ graphDragPoint NOTIFY graphDragPointChanged)
    Q_PROPERTY(bool bypassed READ bypassed NOTIFY bypassedChanged)
    Q_PROPERTY(double frequencyRangeMin READ frequencyRangeMin WRITE setFrequencyRangeMin NOTIFY frequencyRangeMinChanged)
    Q_PROPERTY(double frequencyRangeMax READ frequencyRangeMax WRITE setFrequencyRangeMax NOTIFY frequencyRangeMaxChanged)
    Q_PROPERTY(double gainRangeMin READ gainRangeMin WRITE setGainRangeMin NOTIFY gainRangeMinChanged)
    Q_PROPERTY(double gainRangeMax READ gainRangeMax WRITE setGainRangeMax NOTIFY gainRangeMaxChanged)
    Q_PROPERTY(bool addToCombined READ addToCombined WRITE setAddToCombined)
    Q_PROPERTY(bool bandSelected READ bandSelected WRITE setBandSelected NOTIFY bandSelectedChanged)
    Q_PROPERTY(QColor bandColour READ bandColour WRITE setBandColour NOTIFY bandColourChanged)
    Q_PROPERTY(QPainterPathWrapper* path READ path CONSTANT)
    Q_PROPERTY(QPainterPathWrapper* linePath READ linePath CONSTANT)
public:
    static constexpr UWORD DEFAULT_FREQUENCY = 10699;   // 20 Hz
    static constexpr UWORD DEFAULT_WIDTH = 128;
    static constexpr UWORD FREQUENCY_RANGE_MIN = 10699;
    static constexpr UWORD FREQUENCY_RANGE_MAX = 56622;
    static constexpr GAIN GAIN_RANGE_LIMIT = 3840;      // 15 dB
    static constexpr UWORD WIDTH_RANGE_MIN = 128;
    static constexpr UWORD WIDTH_RANGE_MAX = 1536;
    // The level drawn where a band lets nothing through.
    static constexpr double SILENT_DB = -80.0;

    explicit cPEQQmlBandBase2(QObject* parent = nullptr);
    ~cPEQQmlBandBase2() override;

    // Back to a new band's settings, without an owning graph.
    void Init();

    // ---- QML properties
    virtual QPointF graphDragPoint() const;
    bool bypassed() const { return mBypassed; }
    double frequencyRangeMin() const;
    double frequencyRangeMax() const;
    void setFrequencyRangeMin(double hz);
    void setFrequencyRangeMax(double hz);
    double gainRangeMin() const { return mGainMin / 256.0; }
    double gainRangeMax() const { return mGainMax / 256.0; }
    void setGainRangeMin(double dB);
    void setGainRangeMax(double dB);
    bool addToCombined() const { return mAddToCombined; }
    void setAddToCombined(bool add) { mAddToCombined = add; }
    bool bandSelected() const { return mSelected; }
    void setBandSelected(bool selected);
    QColor bandColour() const { return mColour; }
    void setBandColour(QColor colour);
    QPainterPathWrapper* path() const { return mFillPath; }
    QPainterPathWrapper* linePath() const { return mLinePath; }

    // x (and, for bands with gain control, y) of the band's handle, in graph pixels.
    Q_INVOKABLE virtual void setDragPos(int x, int y);
    // Fingers apart by millimetres; the base does nothing.
    Q_INVOKABLE virtual void setPinchDelta(double millimetres);
    virtual void UpdateSPlaneCalculation() = 0;
    virtual void SetType(UBYTE type) = 0;
    virtual UBYTE GetType() = 0;
    virtual bool TypeHasGainControl() const = 0;

    // ---- from the graph (the driver's values)
    void SetFrequency(UWORD freq);
    void SetQualityFactor(UWORD width);
    // The argument carries the GAIN's bits.
    void SetGain(UWORD gain);
    void SetFrequencyRangeMinMax(UWORD min, UWORD max);
    void SetBypassed(bool bypassed);
    // Only once the band has an owning graph: the band's columns 0..width.
    void SetPixelWidth(int width);
    void SetGraph(cPEQQmlBackEnd2* graph) { mGraph = graph; }
    cPEQQmlBackEnd2* Graph() const { return mGraph; }

    UWORD Frequency() const { return mFrequency; }
    UWORD QualityFactor() const { return mWidth; }
    GAIN Gain() const { return mGain; }
    UWORD FrequencyRangeMinWord() const { return mFreqMin; }
    UWORD FrequencyRangeMaxWord() const { return mFreqMax; }
    bool IsDirty() const { return mDirty; }
    void SetDirty(bool dirty) { mDirty = dirty; }
    // The band's level at each column, in dB.
    std::vector<double> const& Response() const { return mResponse; }
    // While the band is bypassed: the level at each column of what its unit then runs, when
    // known (the combined curve adds it); empty otherwise.
    std::vector<double> const& BypassedResponse() const { return mBypassedResponse; }
    void UpdateQML() { emit graphDragPointChanged(); }

    // Drops every other point that lies within 0.1 pixel of the line through its neighbours,
    // pass after pass, until a pass drops none.
    static std::vector<QPointF> SimplifyCurve(std::vector<QPointF> points);
    static double PerpendicularDistanceSquared(QPointF p, QPointF a, QPointF b);

signals:
    void graphDragPointChanged();
    void bypassedChanged();
    void frequencyRangeMinChanged();
    void frequencyRangeMaxChanged();
    void gainRangeMinChanged();
    void gainRangeMaxChanged();
    void bandSelectedChanged();
    void bandColourChanged(QColor colour);
    void FreqChanged();
    void GainChanged();
    void QualityFactorChanged();

protected:
    // Turns the response into the band's two paths: the line through every column's level and
    // the fill between it and the 0 dB row.
    void PublishResponse();

    QColor mColour;
    UWORD mFrequency = DEFAULT_FREQUENCY;
    UWORD mWidth = DEFAULT_WIDTH;
    GAIN mGain = 0;
    bool mDirty = false;
    UWORD mFreqMin = FREQUENCY_RANGE_MIN;
    UWORD mFreqMax = FREQUENCY_RANGE_MAX;
    GAIN mGainMin = -GAIN_RANGE_LIMIT;
    GAIN mGainMax = GAIN_RANGE_LIMIT;
    UWORD mWidthMin = WIDTH_RANGE_MIN;
    UWORD mWidthMax = WIDTH_RANGE_MAX;
    bool mBypassed = false;
    std::vector<double> mResponse;
    std::vector<double> mBypassedResponse;
    cPEQQmlBackEnd2* mGraph = nullptr;
    int mPixelWidth = 0;
    std::vector<double> mOmega;
    std::vector<double> mOmegaSquared;
    bool mAddToCombined = true;
    QPainterPathWrapper* mFillPath;
    QPainterPathWrapper* mLinePath;
    bool mSelected = false;
};
