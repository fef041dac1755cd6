#pragma once
// Makes the parametric EQ pages' backends (none of their own yet: the strips carry their EQ) known to Qt and QML. The application core's registration calls it once.
namespace PEQ
{
void RegisterQmlTypes();
}
