/*
 * Passes the common axis fields to the base item and keeps the extra text, which is const and so
 * stays fixed for the row's lifetime.
 */
#include "SystemManager/MixerPages/IOGridLeftAxisItemBackend.h"

cIOGridLeftAxisItemBackend::cIOGridLeftAxisItemBackend(QObject* parent, cSystemManager& systemManager, int index,
                                                       QString const& label, QString const& name, bool hasColour,
                                                       QColor const& colour, QString const& extraText)
    : cIOGridAxisItemBackend(parent, systemManager, index, label, name, hasColour, colour), mExtraText(extraText)
{
}
