#pragma once
// Makes the mixer pages' backends: strips, crosspoints, groups, the grids and the crossfades known to Qt and QML. The application core's registration calls it once.
namespace MixerPages
{
void RegisterQmlTypes();
}
