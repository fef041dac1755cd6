/*
 * Stores both texts of a label before the one signal they share, so a reader never sees a mixed
 * pair.
 */
#include "SystemManager/IPController/IPCItemDisplay.h"

#include <QQmlEngine>

cIPCItemDisplay::cIPCItemDisplay(QObject* parent) : QObject(parent)
{
    // Keeps the QML engine from garbage-collecting the label.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

void cIPCItemDisplay::SetTexts(QString const& text, QString const& altText)
{
    mText = text;
    mAltText = altText;
    emit textChanged();
}
