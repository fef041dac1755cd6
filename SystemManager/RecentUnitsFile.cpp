/*
 * Stores names as UTF-8 text, one to a line, so a caller should ask CanHold first; Write does not
 * check.
 */
#include "SystemManager/RecentUnitsFile.h"

#include "TWNet/Core/Trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

bool cRecentUnitsFile::Read(QString const& path, QStringList& names)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    // Names are added to what the list already holds.
    while (!in.atEnd())
        names.append(in.readLine());
    return true;
}

bool cRecentUnitsFile::Write(QString const& path, QStringList const& names)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The new text replaces the old file only at commit, so a failed write leaves the earlier list
    // in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        TRACE_ERR("Could not open file %s", path.toLocal8Bit().constData());
        return false;
    }
    QByteArray text;
    for (QString const& name : names)
        text += name.toUtf8() + '\n';
    if (file.write(text) != text.size() || !file.commit()) {
        TRACE_ERR("Could not write file %s", path.toLocal8Bit().constData());
        return false;
    }
    return true;
}

bool cRecentUnitsFile::CanHold(QString const& name)
{
    // A line feed would split the name in two on reading, and a carriage return would not survive
    // text mode.
    return !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\r'));
}
