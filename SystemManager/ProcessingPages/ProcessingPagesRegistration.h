#pragma once
// Makes the processing pages' backends (copy/reset, generator, meters, analyser, automatic mic mixer, direct outputs, echo cancellers, the crossover graph, the dynamics) and the dynamics graphs' curve items known to Qt and QML. The application core's registration calls it once.
namespace ProcessingPages
{
void RegisterQmlTypes();
}
