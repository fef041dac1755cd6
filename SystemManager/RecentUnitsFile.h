#pragma once
// The file of recently connected units: one name a line, UTF-8, newest first. The system
// manager keeps the list and tells QML of it; this reads and writes the file.
#include <QString>
#include <QStringList>

class cRecentUnitsFile
{
public:
    // Every line of the file, appended to names; false (names untouched) when there is no
    // file or it cannot be opened.
    static bool Read(QString const& path, QStringList& names);
    // The whole list, written to a temporary file and renamed over the old one, so that a
    // failure part-way leaves the previous list in place; the folder is made when missing.
    // False (with a trace) when it could not be written.
    static bool Write(QString const& path, QStringList const& names);
    // A name with a line break would split into two entries on the next read.
    static bool CanHold(QString const& name);
};
