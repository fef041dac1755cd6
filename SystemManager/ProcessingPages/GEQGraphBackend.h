#pragma once
// The response curve of a 28-band graphic EQ: the sum in dB of the bands' biquad magnitudes,
// one sample per pixel column on a logarithmic frequency axis, from +24 dB at the top edge to
// -30 dB at the bottom. Every change of a burst of band messages is evaluated in one pass on a
// 0 ms timer, and the painter path is rebuilt once per pass. The z^-1 of every column is
// computed once per resize.
#include "SystemManager/ProcessingPages/GEQDriverInterface.h"

#include <QObject>
#include <QPointF>
#include <QPolygonF>
#include <QStringList>
#include <QVariant>
#include <bitset>
#include <complex>
#include <vector>

class QPainterPathWrapper;
class QQmlVariantListModel;

class cGEQGraphBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(cGEQDriverInterface* driver READ driver WRITE setDriver NOTIFY driverChanged)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY heightChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(double graphMinFreq READ graphMinFreq WRITE setGraphMinFreq NOTIFY graphMinFreqChanged)
    Q_PROPERTY(double graphMaxFreq READ graphMaxFreq WRITE setGraphMaxFreq NOTIFY graphMaxFreqChanged)
    Q_PROPERTY(QPainterPathWrapper* path READ path CONSTANT)
    Q_PROPERTY(QVariant curvePoints READ curvePoints NOTIFY curvePointsChanged)
    Q_PROPERTY(QQmlVariantListModel* bandFrequencies READ bandFrequencies CONSTANT)
    Q_PROPERTY(QQmlVariantListModel* bandLabels READ bandLabels CONSTANT)
    Q_PROPERTY(bool bypassed READ bypassed NOTIFY bypassedChanged)
public:
    static constexpr int BANDS = 28;
    static constexpr double DB_ABOVE_ZERO = 24.0;
    static constexpr double DB_RANGE = 54.0;   // +24 .. -30 dB
    static constexpr double ZERO_MAGNITUDE_DB = -80.0;
    static constexpr double SAMPLE_RATE = 96000.0;
    static constexpr double COEFFICIENT_SCALE = 268435456.0;   // 2^28

    // The bands' centre frequencies and labels, in band order.
    static QList<double> const& BandCentres();
    static QStringList const& BandLabelTexts();

    explicit cGEQGraphBackend(QObject* parent = nullptr);
    ~cGEQGraphBackend() override;

    cGEQDriverInterface* driver() const { return mDriver; }
    void setDriver(cGEQDriverInterface* driver);
    double height() const { return mHeight; }
    void setHeight(double height);
    double width() const { return mWidth; }
    void setWidth(double width);
    double graphMinFreq() const { return mMinFreq; }
    void setGraphMinFreq(double hz);
    double graphMaxFreq() const { return mMaxFreq; }
    void setGraphMaxFreq(double hz);
    QPainterPathWrapper* path() const { return mPath; }
    // The simplified curve, as the points the painter path goes through.
    QVariant curvePoints() const { return QVariant::fromValue(mCurvePoints); }
    QPolygonF CurvePoints() const { return mCurvePoints; }
    QQmlVariantListModel* bandFrequencies() const { return mBandFrequencies; }
    QQmlVariantListModel* bandLabels() const { return mBandLabels; }
    bool bypassed() const { return mBypassed; }

    // The total response and its y positions per pixel column (inspection).
    std::vector<double> const& TotalCurve() const { return mTotal; }
    std::vector<double> const& TotalY() const { return mTotalY; }
    bool IsReady() const { return mReady; }
    bool EvaluationPending() const { return mTimerId != 0; }

    // Keeps the first point, every second one after it up to the last two and an in-between
    // point only where it leaves the line through its neighbours by a squared distance of
    // 0.01 or more, and the last two points.
    static QPolygonF SimplifyCurve(QPolygonF const& points);

public slots:
    // y = (24 - dB) x height / 54 + 0.5.
    double getGraphPosFromGain(double dB) const;
    // x of a frequency on the graph's frequency-word axis.
    double getGraphPosFromFreq(double hz) const;
    void SetBypassed(bool bypassed);
    // A band outside 0..27 is ignored (traced).
    void SetBandData(int BandNum, SLONG a0, SLONG a1, SLONG a2, SLONG b1, SLONG b2);

signals:
    void driverChanged(cGEQDriverInterface* driver);
    void heightChanged(double height);
    void widthChanged(double width);
    void graphMinFreqChanged(double hz);
    void graphMaxFreqChanged(double hz);
    void bypassedChanged(bool bypassed);
    void curvePointsChanged();
    void RequestGraphRedraw();

protected:
    void timerEvent(QTimerEvent* event) override;

private slots:
    void UpdateGraph();
    void CalculateBiQuad(int BandNum, SLONG a0, SLONG a1, SLONG a2, SLONG b1, SLONG b2, bool UpdatePath);

private:
    void Resize();
    void StartEvaluation();
    double ZeroLineY() const { return mPixelsPerDB * DB_ABOVE_ZERO + 0.5; }

    bool mReady = false;
    double mPixelsPerDB = 0.0;
    std::vector<std::complex<double>> mZInverse;
    std::bitset<BANDS> mDirty;
    sGEQBandData mBandTable[BANDS];
    std::vector<double> mBandCurves[BANDS];
    std::vector<double> mTotal;
    std::vector<double> mTotalY;
    QPolygonF mPoints;   // the columns of the pass, reused
    QPolygonF mCurvePoints;
    bool mBypassed = false;
    double mHeight = 0.0;
    double mWidth = 0.0;
    cGEQDriverInterface* mDriver = nullptr;
    QPainterPathWrapper* mPath = nullptr;
    QQmlVariantListModel* mBandFrequencies = nullptr;
    QQmlVariantListModel* mBandLabels = nullptr;
    double mMinFreq = 30.0;
    double mMaxFreq = 22500.0;
    int mTimerId = 0;
};
