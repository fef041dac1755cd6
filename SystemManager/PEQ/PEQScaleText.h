#pragma once
// One label of the PEQ graph's scale: its text and where its centre goes, in graph pixels.
#include "SystemManager/QObjectCppOwned.h"

#include <QPointF>
#include <QString>

class cPEQScaleText : public cQObjectCppOwned
{
    Q_OBJECT
    Q_PROPERTY(QPointF position READ position NOTIFY positionChanged)
    Q_PROPERTY(QString scaleText READ scaleText NOTIFY scaleTextChanged)
public:
    cPEQScaleText(QPointF position, QString text, QObject* parent = nullptr);
    ~cPEQScaleText() override;
    QPointF position() const { return mPosition; }
    QString scaleText() const { return mText; }

signals:
    void positionChanged();
    void scaleTextChanged();

private:
    QPointF mPosition;
    QString mText;
};
