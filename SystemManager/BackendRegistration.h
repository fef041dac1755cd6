#pragma once
// What the registrations of the application core and of its page areas share: the QML
// modules and the registration of a backend class that QML receives but never creates.
#include <QString>
#include <QtQml/qqml.h>

namespace nBackendRegistration
{
constexpr char const* MODULE = "Brindlet";
constexpr char const* ENUMS_MODULE = "BrindletEnums";
constexpr char const* ENUM_TYPE_TEXT = "Not creatable as it is an enum type";
constexpr char const* OWNED_BY_SYSTEM_MANAGER_TEXT = "Created and owned by System Manager";

// A backend class QML receives from the system manager: it may read its properties and call
// its methods, never create one.
template <typename T>
void RegisterBackend(char const* qmlName, char const* message = OWNED_BY_SYSTEM_MANAGER_TEXT)
{
    qmlRegisterUncreatableType<T>(MODULE, 1, 0, qmlName, QString::fromLatin1(message));
}
} // namespace nBackendRegistration
