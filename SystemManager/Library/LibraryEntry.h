#pragma once
// The preset library's entry types (one folder each, the folder name doubling as the type's
// text), the kinds of unit object an entry holds, and one listed entry as QML sees it.
#include "SystemManager/QObjectCppOwned.h"

#include <QObject>
#include <QString>

namespace nLibraryEntryType
{
Q_NAMESPACE
enum eLibraryEntryType : int {
    LIBRARY_ENTRY_INPUT = 0,
    LIBRARY_ENTRY_ZONE = 1,
    LIBRARY_ENTRY_XOVER_2WAY = 2,
    LIBRARY_ENTRY_XOVER_3WAY = 3,
    LIBRARY_ENTRY_XOVER_4WAY = 4,
    LIBRARY_ENTRY_PEQ = 5,
    LIBRARY_ENTRY_GEQ = 6,
    LIBRARY_ENTRY_GATE = 7,
    LIBRARY_ENTRY_COMP = 8,
    LIBRARY_ENTRY_DELAY = 9,
    LIBRARY_ENTRY_LIMITER = 10,
    LIBRARY_ENTRY_ANC = 11,
    LIBRARY_ENTRY_SOURCE_SELECT = 12,
    NUMBER_OF_LIBRARY_ENTRY_TYPES = 13,
};
Q_ENUM_NS(eLibraryEntryType)

// The folder (and type text) of a type 0-12; empty for anything else.
QString FolderName(int type);
bool IsValid(int type);
} // namespace nLibraryEntryType

// The kind of unit object whose status an entry keeps; the value is the object's type byte
// in the entry file.
enum eLibraryEntryObjectType : quint32 {
    LIBRARY_OBJECT_DELAY = 0,
    LIBRARY_OBJECT_GATE = 1,
    LIBRARY_OBJECT_GATE_SCF = 2,
    LIBRARY_OBJECT_COMPRESSOR = 3,
    LIBRARY_OBJECT_GEQ = 5,
    LIBRARY_OBJECT_PEQ = 6,
    LIBRARY_OBJECT_GEQ_PEQ = 7,
    LIBRARY_OBJECT_LIMITER = 8,
    LIBRARY_OBJECT_SOURCE_SELECT = 9,
    LIBRARY_OBJECT_ANC = 10,
    LIBRARY_OBJECT_XOVER_LEVELS = 11,
};

// One entry of a list; made and owned by the library manager, released with deleteLater.
class cLibraryEntry : public cQObjectCppOwned
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString libraryType READ libraryType CONSTANT)
    Q_PROPERTY(int libraryTypeInt READ libraryTypeInt CONSTANT)
    Q_PROPERTY(bool isUserEntry READ isUserEntry CONSTANT)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged)
public:
    cLibraryEntry(QString name, int type, bool isUserEntry);
    QString name() const { return mName; }
    QString libraryType() const { return nLibraryEntryType::FolderName(mType); }
    int libraryTypeInt() const { return mType; }
    bool isUserEntry() const { return mUserEntry; }
    bool selected() const { return mSelected; }
    void setSelected(bool selected);

signals:
    void selectedChanged();

private:
    QString const mName;
    int const mType;
    bool const mUserEntry;
    bool mSelected = false;
};
