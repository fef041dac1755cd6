/*
 * Passes its arguments unchanged to the common axis item; a column adds no state of its own, just
 * a distinct type.
 */
#include "SystemManager/MixerPages/IOGridTopAxisItemBackend.h"

cIOGridTopAxisItemBackend::cIOGridTopAxisItemBackend(QObject* parent, cSystemManager& systemManager, int index,
                                                     QString const& label, QString const& name, bool hasColour,
                                                     QColor const& colour)
    : cIOGridAxisItemBackend(parent, systemManager, index, label, name, hasColour, colour)
{
}
