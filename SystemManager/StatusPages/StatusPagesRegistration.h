#pragma once
// Makes the status pages' backends: MIDI, port B, the expander status and the channel status known to Qt and QML. The application core's registration calls it once.
namespace StatusPages
{
void RegisterQmlTypes();
}
