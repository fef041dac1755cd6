#pragma once
// A row of a grid page: the axis item with a small right-aligned extra text.
#include "SystemManager/MixerPages/IOGridAxisItemBackend.h"

class cIOGridLeftAxisItemBackend : public cIOGridAxisItemBackend
{
    Q_OBJECT
    Q_PROPERTY(QString extraText READ extraText CONSTANT)
public:
    cIOGridLeftAxisItemBackend(QObject* parent, cSystemManager& systemManager, int index, QString const& label,
                               QString const& name, bool hasColour, QColor const& colour,
                               QString const& extraText = QString());
    QString extraText() const { return mExtraText; }

private:
    QString const mExtraText;
};
