#pragma once
// The crossover graph of one zone: the outline of each crossover way's response on a fixed
// scale (20 Hz to 20 kHz across 750 px, linear in the frequency word, +5 dB to -40 dB down
// 180 px), with the scale's lines and labels. One graph serves the whole application; the
// crossover page tells it which zone to show. It reads the zone's crossover drivers and
// redraws on the zone's xoverDetailsChanged, at most once per 20 ms burst of changes.
//
// A way's outline is drawn with straight sides: each side falls at its slope (dB per octave)
// from -3 dB at its corner frequency; a way whose two sides meet above 0 dB is flat on top,
// otherwise it peaks where they meet.
#include "SystemManager/PEQ/PEQScaleText.h"
#include "SystemManager/ProcessingPages/QPainterPathWrapper.h"

#include "TWNet/Core/TWNetTypes.h"

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QQmlListProperty>
#include <QVariantList>

class cSystemManager;
class cZoneChannelBackend;

class cXOverGraphBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* svgPathDataScaleMinor READ scaleMinor CONSTANT)
    Q_PROPERTY(QObject* svgPathDataScaleMajor READ scaleMajor CONSTANT)
    Q_PROPERTY(QObject* xoverLine0 READ xoverLine0 CONSTANT)
    Q_PROPERTY(QObject* xoverLine1 READ xoverLine1 CONSTANT)
    Q_PROPERTY(QObject* xoverLine2 READ xoverLine2 CONSTANT)
    Q_PROPERTY(QObject* xoverLine3 READ xoverLine3 CONSTANT)
    Q_PROPERTY(QQmlListProperty<cPEQScaleText> scaleTextList READ scaleTextList NOTIFY scaleTextListChanged)
    Q_PROPERTY(QColor colourLine0 READ colourLine0 CONSTANT)
    Q_PROPERTY(QColor colourLine1 READ colourLine1 CONSTANT)
    Q_PROPERTY(QColor colourLine2 READ colourLine2 CONSTANT)
    Q_PROPERTY(QColor colourLine3 READ colourLine3 CONSTANT)
    Q_PROPERTY(int numberOfXOvers READ numberOfXOvers NOTIFY numberOfXOversChanged)
    Q_PROPERTY(float xFreq0 READ xFreq0 NOTIFY xFreq0Changed)
    Q_PROPERTY(float xFreq1 READ xFreq1 NOTIFY xFreq1Changed)
    Q_PROPERTY(float xFreq2 READ xFreq2 NOTIFY xFreq2Changed)
    Q_PROPERTY(int uwordFMin READ uwordFMin CONSTANT)
    Q_PROPERTY(int uwordFMax READ uwordFMax CONSTANT)
    Q_PROPERTY(float xFMin READ xFMin CONSTANT)
    Q_PROPERTY(float xFMax READ xFMax CONSTANT)
    Q_PROPERTY(float floatdBMin READ floatdBMin CONSTANT)
    Q_PROPERTY(float floatdBMax READ floatdBMax CONSTANT)
    Q_PROPERTY(float ydBMin READ ydBMin CONSTANT)
    Q_PROPERTY(float ydBMax READ ydBMax CONSTANT)
    Q_PROPERTY(int height READ height CONSTANT)
    Q_PROPERTY(int width READ width CONSTANT)
    Q_PROPERTY(int zone READ zone NOTIFY zoneChanged)
public:
    static constexpr int WIDTH = 750;
    static constexpr int HEIGHT = 180;
    static constexpr double PIXELS_PER_DB = 4.0;
    static constexpr double MARGIN_BOTTOM = 12.0;
    static constexpr double MARGIN_LEFT = 12.0;
    static constexpr double F_MIN = 20.0;
    static constexpr double F_MAX = 20000.0;
    static constexpr SBYTE DB_MIN = -40;
    static constexpr SBYTE DB_MAX = 5;
    static constexpr int UPDATE_MS = 20;
    static constexpr int MAX_WAYS = 4;

    // A child of the system manager, kept for the application's lifetime.
    explicit cXOverGraphBackend(cSystemManager& systemManager);
    ~cXOverGraphBackend() override;
    // It has no network object: this only deletes it later.
    void UnregisterAndDeleteLater();

    // The x of a frequency word and the y of a level in dB.
    float XOfWord(double word) const;
    static float YOfLevel(double dB);
    // dB per octave of a slope index (the low-pass side negative); an index outside 0-5 is 24.
    static int SlopeDbPerOctave(int index, bool lowPass);
    // The corner points of a way's outline, as drawn.
    QList<QPointF> WayPoints(int way) const { return mWayPoints.value(way); }

    QObject* scaleMinor() const { return mScaleMinor; }
    QObject* scaleMajor() const { return mScaleMajor; }
    QPainterPathWrapper* ScaleMinorPath() const { return mScaleMinor; }
    QPainterPathWrapper* ScaleMajorPath() const { return mScaleMajor; }
    QPainterPathWrapper* WayPath(int way) const;
    QObject* xoverLine0() const { return mLines[0]; }
    QObject* xoverLine1() const { return mLines[1]; }
    QObject* xoverLine2() const { return mLines[2]; }
    QObject* xoverLine3() const { return mLines[3]; }
    QQmlListProperty<cPEQScaleText> scaleTextList();
    QList<cPEQScaleText*> const& ScaleTexts() const { return mScaleTexts; }
    QColor colourLine0() const { return lineColour(0); }
    QColor colourLine1() const { return lineColour(1); }
    QColor colourLine2() const { return lineColour(2); }
    QColor colourLine3() const { return lineColour(3); }
    int numberOfXOvers() const { return mNumberOfXOvers; }
    float xFreq0() const { return mXFreq[0]; }
    float xFreq1() const { return mXFreq[1]; }
    float xFreq2() const { return mXFreq[2]; }
    int uwordFMin() const { return mWordMin; }
    int uwordFMax() const { return mWordMax; }
    float xFMin() const { return XOfWord(mWordMin); }
    float xFMax() const { return XOfWord(mWordMax); }
    float floatdBMin() const { return DB_MIN; }
    float floatdBMax() const { return DB_MAX; }
    float ydBMin() const { return YOfLevel(DB_MIN); }
    float ydBMax() const { return YOfLevel(DB_MAX); }
    int height() const { return HEIGHT; }
    int width() const { return WIDTH; }
    int zone() const { return mZone; }
    bool UpdateScheduled() const { return mUpdateScheduled; }
    int Updates() const { return mUpdates; }

    // The zone shown; -1 or one the unit does not have shows none.
    Q_INVOKABLE void setZone(int zone);
    Q_INVOKABLE QColor lineColour(int index) const;
    // The outline of a way as points (for QML's polyline), empty for a way not drawn.
    Q_INVOKABLE QVariantList linePoints(int way) const;
    // The scale's lines as rectangles {x, y, width, height} (major or minor).
    Q_INVOKABLE QVariantList scaleLines(bool major) const;
    // The frequency word at graph x, within the scale.
    Q_INVOKABLE int wordAtX(double x) const;

public slots:
    void ScheduleUpdate();
    void UpdateVisuals();

signals:
    void scaleTextListChanged();
    void numberOfXOversChanged();
    void xFreq0Changed();
    void xFreq1Changed();
    void xFreq2Changed();
    void zoneChanged();
    void linesChanged();

private:
    void UpdateScale();

    cSystemManager& mSystemManager;
    QPainterPathWrapper* mScaleMinor;
    QPainterPathWrapper* mScaleMajor;
    QPainterPathWrapper* mLines[MAX_WAYS];
    QList<QList<QPointF>> mWayPoints;
    QList<QRectF> mMajorLines;
    QList<QRectF> mMinorLines;
    QList<cPEQScaleText*> mScaleTexts;
    UWORD mWordMin;
    UWORD mWordMax;
    int mZone = -1;
    QMetaObject::Connection mZoneConnection;
    bool mUpdateScheduled = false;
    int mUpdates = 0;
    int mNumberOfXOvers = 0;
    float mXFreq[3] = {0, 0, 0};
};
