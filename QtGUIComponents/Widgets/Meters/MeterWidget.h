#pragma once
// The level meter: a level and a peak (1/256 dB) shown as lit lengths of a bar over a gain
// range, from three pixmaps built once per style, size, range or overlay change (from the
// graphics factory's cache or from the caller's images). A level change costs no image work.
#include "QtGUIComponents/Widgets/Controls/SquishableWidget.h"
#include "QtGUIComponents/Widgets/Meters/BasicMeterWidget.h"
#include "QtGUIComponents/Widgets/Meters/MeterDriverBase.h"

#include <QImage>

class cMeterWidgetBase : public cSquishableWidget, public cMeterDriverBase
{
    Q_OBJECT
public:
    explicit cMeterWidgetBase(QWidget* parent = nullptr);
    ~cMeterWidgetBase() override;

    void SignalDeletion();
    void SetName(const char* name) override;
    virtual void SetConnected(bool connected) = 0;
    virtual void IgnoreMeterSuppression(bool ignore) = 0;
    bool IsSetUp() const { return mIsSetUp; }

signals:
    void AboutToBeDeleted();

protected:
    bool mIsSetUp = false;
};

// The caller's bar images; the Off pair replaces the first two while the display state is off.
struct sMeterWidgetImages
{
    QImage InactiveImage;
    QImage ActiveImage;
    QImage InactiveImageOff;
    QImage ActiveImageOff;
};

class cMeterWidget : public cMeterWidgetBase
{
    Q_OBJECT
    Q_PROPERTY(int MeterLevel READ GetMeterLevelProperty)
public:
    // A fixed underlying type: a style from outside the table is a value the checks can refuse.
    enum eMeterStyle : int
    {
        METER_STYLE_DEFAULT = 0,
        METER_STYLE_DEFAULT_BALLISTICS = 1,
        METER_STYLE_GR = 2,
        METER_STYLE_GR_OFFSET = 3,
        METER_STYLE_SQUARE_THREE_COLOUR = 4,
        METER_STYLE_SQUARE_THREE_COLOUR_BALLISTICS = 5,
        METER_STYLE_SQUARE_GREEN = 6,
        METER_STYLE_SQUARE_GREEN_REVERSED = 7,
        METER_STYLE_SQUARE_RED = 8,
        METER_STYLE_SQUARE_RED_REVERSED = 9,
        METER_STYLE_TINY = 10,
        METER_STYLE_TINY_GR = 11,
        METER_STYLE_SQUARE_ORANGE = 12,
        METER_STYLE_SQUARE_GREY = 13,
    };
    enum eStereoChannel : int
    {
        LEFT_CHANNEL = 0,
        RIGHT_CHANNEL = 1,
        MONO_CHANNEL = 2,
    };

    explicit cMeterWidget(QWidget* parent = nullptr);
    ~cMeterWidget() override;

    // Set-up; comes before everything that rescales. images (not owned) replace the factory's.
    virtual void Init(short minGain, short maxGain, eMeterStyle style, sMeterWidgetImages* images, short scaleOffset);
    void NewMeterValueLog(short level, short peak) override;
    void SetDisplayStateToggle(bool on) override;
    bool UseDisplayValueNoBallistics() override;
    void SetConnected(bool connected) override;
    void IgnoreMeterSuppression(bool) override {}
    void SetName(const char* name) override;

    void SetMinAndMaxGain(short minGain, short maxGain);
    void SetStereoChannel(eStereoChannel channel);
    // thresholds (ascending, not owned) must hold at least steps values while stepped.
    void SetStepped(UBYTE steps, short* thresholds, cBasicMeterWidget::eAlignment alignment);
    void SetAlignment(cBasicMeterWidget::eAlignment alignment);
    void DisableOverlay(bool disable);
    void ShowScaleNumbers(bool show);
    int GetMeterLevelProperty() const { return mLevel; }
    void SetScale();
    void UpdateMeter();
    static QPixmap CreateScaledPixmap(QImage image, const QSize& size);

    cBasicMeterWidget* GetBasicMeter() const { return mBasicMeter; }
    int GetInset() const { return mInset; }
    int GetMaxPixels() const { return mMaxPixels; }
    QPixmap GetBackground() const { return mBackground; }
    // The style texts the graphics factory was last asked for (background, lit and unlit bar).
    QString GetBackgroundStyleText() const { return mBackgroundStyleText; }
    QString GetActiveStyleText() const { return mActiveStyleText; }
    QString GetInactiveStyleText() const { return mInactiveStyleText; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

signals:
    void RequestPixmapUpdate();

protected slots:
    void UpdatePixmaps();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void GetPixmapsFromGraphicsFactory();
    void CreatePixmapsFromImages();
    int PixelsFor(short gain) const;

    cBasicMeterWidget* mBasicMeter;
    int mInset = 0;
    bool mStepped = false;
    UBYTE mNumberOfSteps = 12;
    short* mStepThresholds = nullptr;
    float mPixelsPerStep = 0;
    eStereoChannel mStereoChannel = MONO_CHANNEL;
    short mLevel = -32767;
    short mPeak = -32767;
    short mScaleOffset = 0;
    float mPixelsPerUnit = 0;
    sMeterWidgetImages* mImages = nullptr;
    eMeterStyle mStyle = METER_STYLE_DEFAULT;
    bool mOverlay = true;
    bool mLineScale = true;
    bool mDisplayState = true;
    QPixmap mBackground;
    int mMaxPixels;
    short mMaxGain = 0;
    short mMinGain = 0;
    QString mBackgroundStyleText;
    QString mActiveStyleText;
    QString mInactiveStyleText;
};
