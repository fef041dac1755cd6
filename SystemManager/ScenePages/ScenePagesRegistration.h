#pragma once
// The QML types of the scene pages.
namespace ScenePages
{
void RegisterQmlTypes();
}
