#pragma once
// The LCD of the virtual front panel, drawn by QML as "FrontPanelScreen": the backend's last
// complete screen, stretched to the item's size when the screen changes (a resize alone keeps
// the picture as it was scaled until the next change). Nothing is drawn before the first
// screen or without a backend.
#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QQuickPaintedItem>

class cFrontPanelBackend;

class cFrontPanelScreen : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(cFrontPanelBackend* backend READ backend WRITE setBackend NOTIFY backendChanged)
public:
    explicit cFrontPanelScreen(QQuickItem* parent = nullptr);
    ~cFrontPanelScreen() override;

    cFrontPanelBackend* backend() const { return mBackend; }
    void setBackend(cFrontPanelBackend* backend);
    // The picture as it is drawn now (null before the first screen).
    QImage ScaledImage() const;

    void paint(QPainter* painter) override;

public slots:
    void screenChangedSlot();

signals:
    void backendChanged();

private:
    QPointer<cFrontPanelBackend> mBackend;
    mutable QMutex mMutex;
    QImage mScaled;
};
