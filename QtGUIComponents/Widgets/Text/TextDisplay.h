#pragma once
// A label that renders its text once into a cached pixmap, optionally inside a rounded,
// bordered background, in its normal or its "active" colour, level or turned by 90 degrees.
// A paint only copies the pixmap; every change of text or look rebuilds it at the next paint.
#include "QtGUIComponents/Widgets/Controls/SquishableWidget.h"
#include "QtGUIComponents/Widgets/Text/FontStyle.h"

#include <QPixmap>
#include <QSizePolicy>

class cTextDisplay : public cSquishableWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ GetText WRITE SetText)
public:
    explicit cTextDisplay(QWidget* parent = nullptr);
    cTextDisplay(QString text, const sFontStyle& style, QWidget* parent = nullptr);

    QString GetText() const { return mText; }
    void SetActiveColour(QColor colour);
    void SetFontStyle(const sFontStyle& style);
    const sFontStyle& GetFontStyle() const { return mFontStyle; }
    void SetBackground(QColor colour);
    void SetBorderColour(QColor colour);
    void SetCornerRadius(int radius);
    void SetBorderWidth(int width);
    // Only bits 0-8 (the alignment) are replaced; text flags above them stay.
    void SetAlignment(Qt::Alignment alignment);
    void SetIndent(short indent);
    void SetMargin(int margin);
    void SetTextOrientation(Qt::Orientation orientation);
    // Taken at the next rebuild; changes nothing by itself.
    void SetTextWrapMode(Qt::TextFlag mode);

    int Alignment() const { return mAlignment & 0x1FF; }
    short Indent() const { return mIndent; }
    int Margin() const { return mMargin; }
    bool IsActive() const { return mActive; }
    bool IsPixmapDirty() const { return mPixmapDirty; }
    QColor GetBackground() const { return mBackgroundColour; }
    Qt::Orientation GetTextOrientation() const { return mTextOrientation; }
    int GetAscent() const;
    QSize contentSize() const;
    QRect DocumentRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int w) const override;

    virtual QPixmap CreatePixmap();

signals:
    void UpdateVisuals();
    void CallSetVisible(bool Visible);

public slots:
    void TextChanged(QString Text);
    void SetText(QString Text);
    void SetActive(bool Active);
    // Any thread: shown or hidden on the widget's own thread.
    void ThreadSafeSetVisible(bool Visible);

private slots:
    void UpdateLabel();
    void UpdatePixmap();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Construct(QString text, const sFontStyle& style);
    void GeometryChanged();
    void ApplyOpaqueBackgroundRule();
    QSize SizeForWidth(int w) const;
    QFont StyleFont() const;

    QString mText;
    sFontStyle mFontStyle;
    QColor mActiveColour{255, 165, 0};
    bool mActive = false;
    QColor mBackgroundColour{0, 0, 0, 0};
    QColor mBorderColour{0, 0, 0, 0};
    int mCornerRadius = 0;
    int mBorderWidth = 1;
    QPixmap mPixmap;
    bool mPixmapDirty = false;
    int mAlignment = Qt::AlignCenter | Qt::TextExpandTabs;
    short mIndent = -1;
    Qt::Orientation mTextOrientation = Qt::Horizontal;
    int mMargin = 0;
    mutable QSize mMinimumSizeHint{-1, -1};
    mutable QSize mSizeHint{-1, -1};
    mutable bool mSizeHintValid = false;
    mutable QSizePolicy mSizeHintPolicy;
    Qt::TextFlag mTextWrapMode = Qt::TextWordWrap;
};
