#pragma once
// The show files the pages offer and name: the template shows of a unit type's template
// folder, and the file name a chosen location shows to the user. No show file is opened here.
#include <QString>
#include <QStringList>
#include <QUrl>

class cShowFileNames
{
public:
    // The "*.cfg" files of the folder, in the folder's own order (nothing for a missing one).
    static QStringList TemplateShows(QString const& folder);
    // The last part of a local file's path; empty for any other address.
    static QString FileNameOf(QUrl const& location);
};
