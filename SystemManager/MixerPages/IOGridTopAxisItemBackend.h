#pragma once
// A column of a grid page: the axis item as it is.
#include "SystemManager/MixerPages/IOGridAxisItemBackend.h"

class cIOGridTopAxisItemBackend : public cIOGridAxisItemBackend
{
    Q_OBJECT
public:
    cIOGridTopAxisItemBackend(QObject* parent, cSystemManager& systemManager, int index, QString const& label,
                              QString const& name, bool hasColour, QColor const& colour);
};
