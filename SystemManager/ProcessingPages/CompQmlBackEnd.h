#pragma once
// The compressor's static transfer curve for the compressor graph (QML type "CompQmlBackEnd"
// of the module "Brindlet"): an item that paints nothing itself but turns threshold, ratio
// index and soft knee into a path of one point per pixel column, output level against input
// level from -46 dB (left, bottom) to +20 dB (right, top), and reports where the threshold and
// ratio drag handles sit. The make-up gain is not part of the path: QML shifts the drawn
// curve by it.
#include <QPointF>
#include <QQuickItem>

class QPainterPathWrapper;

class cCompQmlBackEnd : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int numberOfPoints READ numberOfPoints WRITE setNumberOfPoints NOTIFY numberOfPointsChanged)
    Q_PROPERTY(qreal makeUpGain READ makeUpGain WRITE setMakeUpGain NOTIFY makeUpGainChanged)
    Q_PROPERTY(qreal threshold READ threshold WRITE setThreshold NOTIFY thresholdChanged)
    Q_PROPERTY(int ratio READ ratio WRITE setRatio NOTIFY ratioChanged)
    Q_PROPERTY(bool softKnee READ softKnee WRITE setSoftKnee NOTIFY softKneeChanged)
    Q_PROPERTY(int type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(QObject* yPixelCoords READ yPixelCoords CONSTANT)
    Q_PROPERTY(double yPixelMakeupGain READ yPixelMakeupGain NOTIFY yPixelMakeupGainChanged)
    Q_PROPERTY(QPointF thresholdDragPoint READ thresholdDragPoint NOTIFY thresholdDragPointChanged)
    Q_PROPERTY(QPointF ratioDragPoint READ ratioDragPoint NOTIFY ratioDragPointChanged)
public:
    static constexpr int MIN_POINTS = 20;
    // More columns than any screen has: a larger count is taken as this.
    static constexpr int MAX_POINTS = 8192;
    // The level range of both axes, dB.
    static constexpr double RANGE_DB = 66.0;
    static constexpr double TOP_DB = 20.0;

    explicit cCompQmlBackEnd(QQuickItem* parent = nullptr);
    ~cCompQmlBackEnd() override;

    int numberOfPoints() const { return mNumberOfPoints; }
    qreal makeUpGain() const { return mMakeUpGain; }
    qreal threshold() const { return mThreshold; }
    int ratio() const { return mRatio; }
    bool softKnee() const { return mSoftKnee; }
    int type() const { return mType; }
    QObject* yPixelCoords() const;
    QPainterPathWrapper* PathWrapper() const { return mPath; }
    double yPixelMakeupGain() const { return mYPixelMakeupGain; }
    QPointF thresholdDragPoint() const { return mThresholdDragPoint; }
    QPointF ratioDragPoint() const { return mRatioDragPoint; }

    static double GetRatio(int index);
    static double GetRatioCoeff(int index);
    // The soft-knee flag whatever the compressor type.
    static bool GetSoftKnee(int type, bool softKnee);
    static double GetThreshold(double threshold) { return threshold; }

public slots:
    // Below 20 taken as 20.
    void setNumberOfPoints(int points);
    // dB; a value that is no finite number is logged and ignored.
    void setMakeUpGain(qreal gain);
    void setThreshold(qreal threshold);
    // A ratio index 0..40; anything else is logged ("setRatio out of bounds %d") and ignored.
    void setRatio(int ratio);
    void setSoftKnee(bool softKnee);
    void setType(int type);
    void setYPixelMakeupGain();
    void updateLineCalculation();

signals:
    void numberOfPointsChanged(int points);
    void makeUpGainChanged();
    void thresholdChanged();
    void ratioChanged();
    void softKneeChanged();
    void typeChanged();
    void yPixelMakeupGainChanged();
    void thresholdDragPointChanged();
    void ratioDragPointChanged(QPointF point);

private:
    void UpdateAsCompressorGraphLine();
    void UpdateAsNormalCompressorGraphLine(double ratioCoeff, double thresholdTerm, bool softKnee);

    QPainterPathWrapper* mPath = nullptr;
    double mYPixelMakeupGain = 0.0;
    qreal mMakeUpGain = 0.0;
    qreal mThreshold = 0.0;
    int mRatio = 0;
    bool mSoftKnee = false;
    int mType = 0;
    QPointF mThresholdDragPoint;
    int mNumberOfPoints = MIN_POINTS;
    QPointF mRatioDragPoint;
};
