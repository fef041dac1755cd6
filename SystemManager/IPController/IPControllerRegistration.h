#pragma once
// Makes the IP controller pages' backends: the controllers' status, the internal GPIO and the pop-out windows known to Qt and QML. The application core's registration calls it once.
namespace IPController
{
void RegisterQmlTypes();
}
