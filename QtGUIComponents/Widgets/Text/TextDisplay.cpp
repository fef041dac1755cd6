/*
 * Setters store a value and emit UpdateVisuals; UpdatePixmap turns that into a dirty flag and a
 * repaint request, and the next paint has CreatePixmap render again, so several changes between
 * two paints cost one rebuild. Setters whose value can alter the size first call GeometryChanged,
 * which drops the cached size hints that minimumSizeHint later refills for sizeHint too.
 * SizeForWidth measures and DocumentRect places the text; both apply margin and indent, so a
 * change in one needs its counterpart in the other.
 */
#include "QtGUIComponents/Widgets/Text/TextDisplay.h"

#include "QtGUIComponents/Widgets/DrawingUtility.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

cTextDisplay::cTextDisplay(QWidget* parent)
    : cSquishableWidget(parent)
{
    Construct(QString(), sFontStyle::Default());
}

cTextDisplay::cTextDisplay(QString text, const sFontStyle& style, QWidget* parent)
    : cSquishableWidget(parent)
{
    Construct(std::move(text), style);
}

void cTextDisplay::Construct(QString text, const sFontStyle& style)
{
    setProperty("Squishable", false);
    mText = std::move(text);
    mFontStyle = style;
    setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::Label));
    // The default connection type runs UpdatePixmap at once when the signal comes from the
    // widget's own thread and queues it when it comes from another.
    connect(this, &cTextDisplay::UpdateVisuals, this, &cTextDisplay::UpdatePixmap);
    // Queued even on the widget's own thread, so visibility changes only once the event loop gets
    // to it, not before the emit returns.
    connect(this, &cTextDisplay::CallSetVisible, this, &QWidget::setVisible, Qt::QueuedConnection);
}

QFont cTextDisplay::StyleFont() const { return mFontStyle.Font ? mFontStyle.Font->mFont : font(); }

// The hints are invalidated before updateGeometry, because the layout asks for them again in
// response and would otherwise get the old sizes.
void cTextDisplay::GeometryChanged()
{
    mSizeHintValid = false;
    updateGeometry();
}

void cTextDisplay::SetText(QString Text)
{
    mText = std::move(Text);
    GeometryChanged();
    emit UpdateVisuals();
}

void cTextDisplay::TextChanged(QString Text) { SetText(std::move(Text)); }

void cTextDisplay::UpdateLabel()
{
    GeometryChanged();
    emit UpdateVisuals();
}

void cTextDisplay::SetActive(bool Active)
{
    if (Active == mActive)
        return;
    mActive = Active;
    emit UpdateVisuals();
}

void cTextDisplay::SetActiveColour(QColor colour)
{
    if (colour == mActiveColour)
        return;
    mActiveColour = colour;
    // The stored colour is not on screen while inactive; SetActive rebuilds when it comes into
    // use.
    if (mActive)
        emit UpdateVisuals();
}

void cTextDisplay::SetFontStyle(const sFontStyle& style)
{
    // Pointers are compared, not the fonts behind them. A new font entry takes the whole style and
    // a new layout; a new colour alone cannot change the size, so it only rebuilds the pixmap.
    if (style.Font != mFontStyle.Font) {
        mFontStyle = style;
        GeometryChanged();
        emit UpdateVisuals();
    } else if (style.Colour != mFontStyle.Colour) {
        mFontStyle.Colour = style.Colour;
        emit UpdateVisuals();
    }
}

void cTextDisplay::ApplyOpaqueBackgroundRule()
{
    // Only the one recognised combination paints the whole area itself.
    bool const opaque = mBackgroundColour.alpha() == 255 && mBorderColour == QColor(0, 0, 255) && mCornerRadius == 0;
    if (opaque)
        setStyleSheet(QStringLiteral("background-color: rgb(77, 77, 79);"));
    // With this attribute Qt no longer clears the background before a paint, so it must go off
    // again as soon as one of the three conditions fails, or old pixels would show through.
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    emit UpdateVisuals();
}

void cTextDisplay::SetBackground(QColor colour)
{
    mBackgroundColour = colour;
    ApplyOpaqueBackgroundRule();
}

void cTextDisplay::SetBorderColour(QColor colour)
{
    mBorderColour = colour;
    ApplyOpaqueBackgroundRule();
}

void cTextDisplay::SetCornerRadius(int radius)
{
    mCornerRadius = radius;
    ApplyOpaqueBackgroundRule();
}

void cTextDisplay::SetBorderWidth(int width)
{
    if (width == mBorderWidth)
        return;
    mBorderWidth = width;
    emit UpdateVisuals();
}

void cTextDisplay::SetAlignment(Qt::Alignment alignment)
{
    int const bits = int(alignment) & 0x1FF;
    if (bits == (mAlignment & 0x1FF))
        return;
    // The default 0x484 (centred, tabs expanded) given left and top, 0x21, becomes 0x421: the tab
    // flag 0x400 survives.
    mAlignment = (mAlignment & ~0x1FF) | bits;
    GeometryChanged();
    emit UpdateVisuals();
}

void cTextDisplay::SetIndent(short indent)
{
    mIndent = indent;
    GeometryChanged();
    emit UpdateVisuals();
}

void cTextDisplay::SetMargin(int margin)
{
    if (margin == mMargin)
        return;
    mMargin = margin;
    GeometryChanged();
    emit UpdateVisuals();
}

void cTextDisplay::SetTextOrientation(Qt::Orientation orientation)
{
    mTextOrientation = orientation;
    GeometryChanged();
    emit UpdateVisuals();
}

void cTextDisplay::SetTextWrapMode(Qt::TextFlag mode) { mTextWrapMode = mode; }

void cTextDisplay::ThreadSafeSetVisible(bool Visible) { emit CallSetVisible(Visible); }

int cTextDisplay::GetAscent() const
{
    return mFontStyle.Font ? mFontStyle.Font->mAscent : QFontMetrics(font()).ascent();
}

QSize cTextDisplay::contentSize() const
{
    QFontMetrics const metrics(StyleFont(), const_cast<cTextDisplay*>(this));
    int const lineHeight = mFontStyle.Font ? mFontStyle.Font->mHeight : metrics.height();
    return QSize(metrics.horizontalAdvance(mText), lineHeight);
}

// The indent moves only the edge the text is aligned to, after left and right are mirrored for
// right-to-left layouts; centred text ignores it, and zero or less means none. With margin 4,
// indent 6 and left alignment, the left edge lies at 4 + 6 = 10.
QRect cTextDisplay::DocumentRect() const
{
    QRect r = contentsRect().adjusted(mMargin, mMargin, -mMargin, -mMargin);
    if (mIndent > 0) {
        int const align = QStyle::visualAlignment(layoutDirection(), Qt::Alignment(mAlignment & 0x1FF));
        if (align & Qt::AlignLeft)
            r.setLeft(r.left() + mIndent);
        if (align & Qt::AlignRight)
            r.setRight(r.right() - mIndent);
        if (align & Qt::AlignTop)
            r.setTop(r.top() + mIndent);
        if (align & Qt::AlignBottom)
            r.setBottom(r.bottom() - mIndent);
    }
    return r;
}

// A negative width means no limit and measures in 2000 pixels, unless a minimum width replaces it
// first. With margin 4, indent 6 and left alignment, hextra is 6 + 8 = 14, so text 50 wide gives a
// width of 64.
QSize cTextDisplay::SizeForWidth(int w) const
{
    if (minimumWidth() > 0)
        w = std::max(w, minimumWidth());
    int const m = 2 * mMargin;
    int const align = QStyle::visualAlignment(layoutDirection(), Qt::Alignment(mAlignment & 0x1FF));
    int hextra = m, vextra = m;
    if (mIndent > 0) {
        if (align & (Qt::AlignLeft | Qt::AlignRight))
            hextra = mIndent + m;
        if (align & (Qt::AlignTop | Qt::AlignBottom))
            vextra = mIndent + m;
    }
    QMargins const cm = contentsMargins();
    hextra += cm.left() + cm.right();
    QFontMetrics const metrics(StyleFont(), const_cast<cTextDisplay*>(this));
    // The centring bits only shift the measured rectangle, and only its size is used.
    int const flags = align & ~(Qt::AlignHCenter | Qt::AlignVCenter);
    QRect const text = metrics.boundingRect(QRect(0, 0, (w < 0 ? 2000 : w) - hextra, 2000), flags, mText);
    return QSize(std::max(hextra + text.width(), minimumWidth()),
                 std::max(vextra + cm.top() + cm.bottom() + text.height(), minimumHeight()));
}

QSize cTextDisplay::minimumSizeHint() const
{
    // The size policy is compared as well, because it can change without passing through
    // GeometryChanged.
    if (mSizeHintValid && sizePolicy() == mSizeHintPolicy)
        return mMinimumSizeHint;
    // Polishing may change the widget's font, which StyleFont falls back on, so it has to come
    // before measuring.
    const_cast<cTextDisplay*>(this)->ensurePolished();
    mSizeHintValid = true;
    mSizeHint = SizeForWidth(-1);
    mMinimumSizeHint = QSize(SizeForWidth(0).width(), std::min(SizeForWidth(16777215).height(), mSizeHint.height()));
    mSizeHintPolicy = sizePolicy();
    return mMinimumSizeHint;
}

QSize cTextDisplay::sizeHint() const
{
    // Called for its side effect: it fills mSizeHint along with the minimum.
    if (!mSizeHintValid || sizePolicy() != mSizeHintPolicy)
        minimumSizeHint();
    return mSizeHint;
}

int cTextDisplay::heightForWidth(int w) const { return SizeForWidth(w).height(); }

void cTextDisplay::UpdatePixmap()
{
    // Set even at zero size, where no repaint is requested; the resize that gives the widget an
    // area calls this again.
    mPixmapDirty = true;
    if (width() != 0 && height() != 0)
        cDrawingUtility::Update(this);
}

void cTextDisplay::resizeEvent(QResizeEvent*) { UpdatePixmap(); }

void cTextDisplay::paintEvent(QPaintEvent*)
{
    if (mPixmapDirty) {
        // Cleared before rendering, so a change that an overridden CreatePixmap triggers marks the
        // pixmap dirty again for the next paint.
        mPixmapDirty = false;
        mPixmap = CreatePixmap();
    }
    if (mPixmap.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, mPixmap);
}

QPixmap cTextDisplay::CreatePixmap()
{
    int const w = width(), h = height();
    if (w == 0 || h == 0)
        return QPixmap();
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::HighQualityAntialiasing);
    int const r = mCornerRadius, b = mBorderWidth;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(mBorderColour, Qt::SolidPattern));
    painter.drawRoundedRect(QRectF(0, 0, w, h), r, r, Qt::AbsoluteSize);
    painter.setBrush(QBrush(mBackgroundColour, Qt::SolidPattern));
    // The border is what remains visible of the full-size shape around this inset one. Radius 8
    // and border 2 give an inner radius of 6, keeping the corners concentric; zero or less draws
    // square corners.
    painter.drawRoundedRect(QRectF(b, b, w - 2 * b, h - 2 * b), r - b, r - b, Qt::AbsoluteSize);
    if (!mText.isEmpty()) {
        QFont font = StyleFont();
        QRect rect = DocumentRect();
        if (mTextOrientation == Qt::Vertical) {
            // The origin moves to the top right corner and the axes turn clockwise, so text reads
            // downwards: at width 20, point (10, 5) lands on (15, 10). Width and height are
            // swapped because lines now run along the widget's height.
            painter.translate(w, 0);
            painter.rotate(90);
            rect = QRect(0, 0, rect.height(), rect.width());
            font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
        }
        painter.setFont(font);
        painter.setPen(mActive ? mActiveColour : (mFontStyle.Colour ? *mFontStyle.Colour : sFontStyle::UnsetColour()));
        // Unlike in SizeForWidth, the alignment goes in unmasked, so the text flags above bit 8,
        // such as tab expansion, reach drawText.
        int const flags = QStyle::visualAlignment(layoutDirection(), Qt::Alignment(mAlignment)) | mTextWrapMode;
        painter.drawText(rect, flags, mText);
    }
    return pixmap;
}
