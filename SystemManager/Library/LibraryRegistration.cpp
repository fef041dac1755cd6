/*
 * Makes the library manager and entry classes known to Qt's meta-type system by their pointer
 * types, and exposes them and the entry type enumeration to QML.
 */
#include "SystemManager/Library/LibraryRegistration.h"

#include "SystemManager/BackendRegistration.h"
#include "SystemManager/Library/LibraryEntry.h"
#include "SystemManager/Library/LibraryManager.h"

#include <QMetaType>

void Library::RegisterQmlTypes()
{
    using namespace nBackendRegistration;
    qRegisterMetaType<cLibraryManager*>("cLibraryManager*");
    qRegisterMetaType<cLibraryEntry*>("cLibraryEntry*");
    RegisterBackend<cLibraryManager>("LibraryManager");
    RegisterBackend<cLibraryEntry>("LibraryEntry", "Created and owned by the library manager");
    // Registered as uncreatable, so QML can read the enumeration's values but cannot instantiate
    // it.
    qmlRegisterUncreatableMetaObject(nLibraryEntryType::staticMetaObject, ENUMS_MODULE, 1, 0, "LibraryEntryType",
                                     QString::fromLatin1(ENUM_TYPE_TEXT));
}
