#pragma once
// The bar of a level meter: copies the lit and unlit parts from two ready pixmaps and repaints
// only the strip between the old and the new level (and peak).
#include <QPixmap>
#include <QWidget>

class cBasicMeterWidget : public QWidget
{
    Q_OBJECT
public:
    enum eAlignment : int
    {
        VERTICAL = 0,
        HORIZONTAL = 1,
    };

    explicit cBasicMeterWidget(QWidget* parent = nullptr);

    void SetLevelInPixels(int level);
    void SetLevelAndPeakInPixels(int level, int peak);
    // The bar's length: height when vertical, width when horizontal.
    int GetMaxPixels() const;
    void MakeOpaque();
    // Emits UpdateThisRect when updates are allowed, the rectangle is not empty and the bar is
    // visible; the strip is then repainted on the bar's thread.
    void CallUpdateRect(QRect dirty);
    void IgnoreMeterSuppression(bool) {}

    void SetAlignment(eAlignment a) { mAlignment = a; }
    eAlignment GetAlignment() const { return mAlignment; }
    void SetFillFromOrigin(bool b) { mFillFromOrigin = b; }
    bool GetFillFromOrigin() const { return mFillFromOrigin; }
    void SetDisconnected(bool b) { mDisconnected = b; }
    bool IsDisconnected() const { return mDisconnected; }
    void SetPixmaps(QPixmap const& inactive, QPixmap const& active)
    {
        mInactivePixmap = inactive;
        mActivePixmap = active;
    }
    QPixmap GetInactivePixmap() const { return mInactivePixmap; }
    QPixmap GetActivePixmap() const { return mActivePixmap; }
    int GetLevel() const { return mLevel; }
    int GetPeak() const { return mPeak; }

    // While false no repaint requests are issued.
    static bool mAllowUpdates;

signals:
    void UpdateThisRect(QRect DirtyRect);

private slots:
    void UpdateRect(QRect DirtyRect);
    void MeterSuppression(bool) {}

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QRect DirtyStrip(int lo, int hi) const;
    // Where a reversed bar draws peak lines for peaks lo..hi (empty for other bars).
    QRect MirroredPeakStrip(int lo, int hi) const;

    int mLevel = 0;
    int mPeak = 0;
    QPixmap mInactivePixmap;
    QPixmap mActivePixmap;
    bool mFillFromOrigin = true;
    eAlignment mAlignment = VERTICAL;
    bool mDisconnected = true;
};
