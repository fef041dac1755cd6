/*
 * Gives bare names only, from a directory listing or a local URL; neither method keeps state or
 * depends on the other.
 */
#include "SystemManager/ShowFileNames.h"

#include <QDir>
#include <QFileInfo>

QStringList cShowFileNames::TemplateShows(QString const& folder)
{
    return QDir(folder).entryList(QStringList{QStringLiteral("*.cfg")}, QDir::Files, QDir::Unsorted);
}

QString cShowFileNames::FileNameOf(QUrl const& location)
{
    if (!location.isLocalFile())
        return QString();
    return QFileInfo(location.toLocalFile()).fileName();
}
