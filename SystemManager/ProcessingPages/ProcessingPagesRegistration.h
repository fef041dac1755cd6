#pragma once
// Makes the processing pages' backends: copy/reset, generator, meters, analyser, automatic mic mixer, direct outputs, echo cancellers and the crossover graph known to Qt and QML. The application core's registration calls it once.
namespace ProcessingPages
{
void RegisterQmlTypes();
}
