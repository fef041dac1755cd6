#pragma once
// The preset library's QML types.
namespace Library
{
void RegisterQmlTypes();
}
