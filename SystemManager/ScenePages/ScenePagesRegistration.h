#pragma once
// Makes the scene pages' types known to Qt and QML. The application core's registration calls
// it once.
namespace ScenePages
{
void RegisterQmlTypes();
}
