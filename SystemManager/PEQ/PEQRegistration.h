#pragma once
// Makes the parametric EQ's types known to Qt and QML: the band-driver interface and its bands
// (which the strips hand to QML), the filter types ("PEQTypes"), the PEQ graph's back end and
// bands (module "TWQml" 2.0) and the painter-path element the graphs draw with (module
// "Brindlet"). The application core's registration calls it once.
namespace PEQ
{
void RegisterQmlTypes();
}
