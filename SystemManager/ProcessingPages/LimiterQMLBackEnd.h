#pragma once
// The limiter's transfer line for the limiter graph (QML type "LimiterQmlBackEnd" of the module
// "Brindlet"): output against input from -22 dB (left, bottom) to +20 dB (right, top), on the
// 45-degree line up to the threshold and flat above it. An item that paints nothing itself.
#include <QQuickItem>

class QPainterPathWrapper;

class cLimiterQMLBackEnd : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QObject* yPixelCoords READ yPixelCoords CONSTANT)
    Q_PROPERTY(float threshold READ threshold WRITE setThreshold NOTIFY thresholdChanged)
    Q_PROPERTY(int numberOfPoints READ numberOfPoints WRITE setNumberOfPoints NOTIFY numberOfPointsChanged)
public:
    static constexpr double BOTTOM_DB = -22.0;
    static constexpr double RANGE_DB = 42.0;

    explicit cLimiterQMLBackEnd(QQuickItem* parent = nullptr);
    ~cLimiterQMLBackEnd() override;

    QObject* yPixelCoords() const;
    QPainterPathWrapper* PathWrapper() const { return mPath; }
    float threshold() const { return float(mThreshold); }
    int numberOfPoints() const { return mNumberOfPoints; }

public slots:
    // dB; a value that is no finite number is logged and ignored.
    void setThreshold(float threshold);
    void setNumberOfPoints(int points);
    void updateLineCalculation();

signals:
    void thresholdChanged();
    void numberOfPointsChanged();

protected:
    virtual void UpdateGraphLine();

private:
    QPainterPathWrapper* mPath = nullptr;
    double mThreshold = 0.0;
    int mNumberOfPoints = 20;
};
