#include "QtGUIComponents/Widgets/Meters/BasicMeterWidget.h"

#include "TWNet/Core/Trace.h"

#include <QPainter>

#include <algorithm>

bool cBasicMeterWidget::mAllowUpdates = true;

cBasicMeterWidget::cBasicMeterWidget(QWidget* parent) : QWidget(parent)
{
    connect(this, &cBasicMeterWidget::UpdateThisRect, this, &cBasicMeterWidget::UpdateRect);
    resize(3, 123);
}

void cBasicMeterWidget::UpdateRect(QRect DirtyRect)
{
    update(DirtyRect);
}

int cBasicMeterWidget::GetMaxPixels() const
{
    switch (mAlignment) {
    case HORIZONTAL:
        return width();
    case VERTICAL:
        return height();
    default:
        TRACE_ERR("Unhandled Alignment: %d", static_cast<int>(mAlignment));
        return height();
    }
}

void cBasicMeterWidget::MakeOpaque()
{
    setStyleSheet(QStringLiteral("background-color: rgb(77, 77, 79);"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect cBasicMeterWidget::DirtyStrip(int lo, int hi) const
{
    int const w = width();
    int const h = height();
    switch (mAlignment) {
    case VERTICAL:
        return QRect(QPoint(0, h - hi), QPoint(w - 1, h - lo));
    case HORIZONTAL:
        return QRect(QPoint(lo, 0), QPoint(hi, h - 1));
    default:
        TRACE_ERR("Unhandled Alignment: %d", static_cast<int>(mAlignment));
        return rect();
    }
}

void cBasicMeterWidget::CallUpdateRect(QRect dirty)
{
    if (mAllowUpdates && dirty.left() <= dirty.right() && dirty.top() <= dirty.bottom() && isVisible())
        emit UpdateThisRect(dirty);
}

void cBasicMeterWidget::SetLevelInPixels(int level)
{
    // A bar set by its level alone shows no peak line: the peak follows the level, so neither a
    // peak left from continuous metering nor a reversed bar's line for peak 0 is drawn.
    SetLevelAndPeakInPixels(level, level);
}

void cBasicMeterWidget::SetLevelAndPeakInPixels(int level, int peak)
{
    if (level == mLevel && peak == mPeak)
        return;
    int const lo = std::min({level, mLevel, peak, mPeak});
    int const hi = std::max({level, mLevel, peak, mPeak});
    int const oldPeak = mPeak;
    mLevel = level;
    mPeak = peak;
    CallUpdateRect(DirtyStrip(lo, hi));
    CallUpdateRect(MirroredPeakStrip(std::min(oldPeak, peak), std::max(oldPeak, peak)));
}

QRect cBasicMeterWidget::MirroredPeakStrip(int lo, int hi) const
{
    // A bar filling from the far end draws its peak line at P from the top (vertical) or at
    // w - P (horizontal), outside the strip between the levels: without this the old line
    // stays on screen and the new one is not drawn until something repaints the whole bar.
    if (mFillFromOrigin)
        return QRect();
    switch (mAlignment) {
    case VERTICAL:
        return QRect(QPoint(0, lo), QPoint(width() - 1, hi));
    case HORIZONTAL:
        return QRect(QPoint(width() - hi, 0), QPoint(width() - lo, height() - 1));
    default:
        return QRect();
    }
}

void cBasicMeterWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (mDisconnected) {
        p.drawPixmap(0, 0, mInactivePixmap);
        return;
    }
    int const w = width();
    int const h = height();
    // Levels beyond the bar are painted as the full bar.
    int const L = std::min(std::max(mLevel, 0), mAlignment == HORIZONTAL ? w : h);
    int const P = mPeak;
    auto copy = [&](QPixmap const& from, QRect r) {
        if (r.width() > 0 && r.height() > 0)
            p.drawPixmap(r, from, r);
    };
    eAlignment alignment = mAlignment;
    bool peakLine = P != L;
    if (alignment != VERTICAL && alignment != HORIZONTAL) {
        TRACE_ERR("Unhandled Alignment: %d", static_cast<int>(alignment));
        alignment = VERTICAL;
        peakLine = false;
    }
    bool const origin = mFillFromOrigin || mAlignment != alignment;
    if (alignment == VERTICAL) {
        if (origin) {
            copy(mInactivePixmap, QRect(0, 0, w, h - L));
            copy(mActivePixmap, QRect(0, h - L, w, L));
            if (peakLine)
                copy(mActivePixmap, QRect(0, h - P, w, 1));
        } else {
            copy(mInactivePixmap, QRect(0, h - L, w, L));
            copy(mActivePixmap, QRect(0, 0, w, h - L));
            if (peakLine)
                copy(mActivePixmap, QRect(0, P, w, 1));
        }
    } else {
        if (origin) {
            copy(mInactivePixmap, QRect(L, 0, w - L, h));
            copy(mActivePixmap, QRect(0, 0, L, h));
            if (peakLine)
                copy(mActivePixmap, QRect(P, 0, 1, h));
        } else {
            copy(mInactivePixmap, QRect(0, 0, L, h));
            copy(mActivePixmap, QRect(L, 0, w - L, h));
            if (peakLine)
                copy(mActivePixmap, QRect(w - P, 0, 1, h));
        }
    }
}
