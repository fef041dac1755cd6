/*
 * Paints the backend's screen picture: each screenChanged makes screenChangedSlot fetch and scale
 * the image once, and paint() only draws the stored result. The mutex guards that result because
 * Qt Quick may call paint() on its render thread while the slot runs on the GUI thread.
 */
#include "SystemManager/UtilityPages/FrontPanelScreen.h"

#include "SystemManager/UtilityPages/FrontPanelBackend.h"

#include <QMutexLocker>
#include <QPainter>

cFrontPanelScreen::cFrontPanelScreen(QQuickItem* parent) : QQuickPaintedItem(parent) {}

cFrontPanelScreen::~cFrontPanelScreen() = default;

void cFrontPanelScreen::setBackend(cFrontPanelBackend* backend)
{
    // Without this the former backend's signals would go on triggering the slot.
    if (mBackend)
        disconnect(mBackend, &cFrontPanelBackend::screenChanged, this, &cFrontPanelScreen::screenChangedSlot);
    mBackend = backend;
    if (mBackend)
        connect(mBackend, &cFrontPanelBackend::screenChanged, this, &cFrontPanelScreen::screenChangedSlot);
    emit backendChanged();
    update();
}

void cFrontPanelScreen::screenChangedSlot()
{
    if (!mBackend)
        return;
    {
        QMutexLocker lock(&mMutex);
        QImage const shown = mBackend->screen();
        // At least one pixel each way, since scaling to an empty size gives a null image.
        int const w = qMax(1, int(width()));
        int const h = qMax(1, int(height()));
        mScaled = shown.isNull() ? QImage() : shown.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    update();
}

QImage cFrontPanelScreen::ScaledImage() const
{
    QMutexLocker lock(&mMutex);
    return mScaled;
}

void cFrontPanelScreen::paint(QPainter* painter)
{
    QMutexLocker lock(&mMutex);
    if (mBackend && !mScaled.isNull())
        painter->drawImage(boundingRect().topLeft(), mScaled);
}
