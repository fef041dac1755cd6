#pragma once
// Makes the utility pages' backends: date and time, the updater, libraries, the front panel and e-mail notification known to Qt and QML. The application core's registration calls it once.
namespace UtilityPages
{
void RegisterQmlTypes();
}
