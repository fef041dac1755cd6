/*
 * Maps entry type numbers to their folder names and gives a listed entry a selection flag that
 * signals real changes only.
 */
#include "SystemManager/Library/LibraryEntry.h"

namespace
{
// Indexed by the entry type, so the order must follow the enum: type 5 gives "PEQ".
char const* const FOLDERS[nLibraryEntryType::NUMBER_OF_LIBRARY_ENTRY_TYPES] = {
    "Input", "Zone", "XOver2Way", "XOver3Way", "XOver4Way", "PEQ", "GEQ",
    "Gate",  "Comp", "Delay",     "Limiter",   "ANC",       "Selector"};
}

QString nLibraryEntryType::FolderName(int type)
{
    return IsValid(type) ? QString::fromLatin1(FOLDERS[type]) : QString();
}

bool nLibraryEntryType::IsValid(int type) { return type >= 0 && type < NUMBER_OF_LIBRARY_ENTRY_TYPES; }

cLibraryEntry::cLibraryEntry(QString name, int type, bool isUserEntry)
    : mName(std::move(name)), mType(type), mUserEntry(isUserEntry)
{
}

void cLibraryEntry::setSelected(bool selected)
{
    if (selected == mSelected)
        return;
    mSelected = selected;
    emit selectedChanged();
}
