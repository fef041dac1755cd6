#pragma once
// What the event-log tests share: bounded waits, the logger's recent list, log files made by
// hand, and the eventlog_peer helper program run with a home folder of its own.
#include "Common/EventLogEntry.h"
#include "Common/EventLogger.h"
#include "HelperProcess.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <functional>
#include "QtPrinters.h"
#include <gtest/gtest.h>
#include <ostream>

namespace nEventLogTest {

// Processes events and delivers queued messages (after an action tick when tick is set)
// until done() holds or the time is up.
inline bool DriveUntil(std::function<bool()> const& done, int timeoutMs = 5000, bool tick = false)
{
    return WaitUntil(done, timeoutMs, true, tick);
}

// The logger's recent list, asked for on its own thread (so every event reported before
// is in it).
inline QList<sTraceEvent> RecentEvents(cBaseEventLogger* logger)
{
    QList<sTraceEvent> result;
    bool got = false;
    QObject context;
    QObject::connect(
        logger, &cBaseEventLogger::SendPriorEventList, &context,
        [&](QList<sTraceEvent> list, UWORD, UWORD, UWORD method) {
            if (method == 0xBEEF) {
                result = list;
                got = true;
            }
        },
        Qt::QueuedConnection);
    logger->RequestPriorEventList(0, 0, 0xBEEF);
    EXPECT_TRUE(DriveUntil([&] { return got; }, 5000)) << "no recent list from the logger";
    return result;
}

inline QStringList Texts(QList<sTraceEvent> const& events)
{
    QStringList texts;
    for (sTraceEvent const& e : events)
        texts << e.Text();
    return texts;
}

inline QList<int> SequenceNumbers(QList<sTraceEvent> const& events)
{
    QList<int> numbers;
    for (sTraceEvent const& e : events)
        numbers << e.param2;
    return numbers;
}

// The text lines of a file, without their line feeds.
inline QStringList FileLines(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

inline QString TextField(QString const& line) { return line.section(" :: ", 1, 1); }

// One log line as the logger writes it.
inline QByteArray LogLine(QByteArray const& text, int level = 3)
{
    sTraceEvent e;
    e.time = QDateTime(QDate(2024, 3, 5), QTime(13, 14, 15, 678));
    e.SetText(text);
    e.level = EventLogger::eEventLogLevel(level);
    e.param1 = -1;
    QString out;
    QTextStream stream(&out);
    stream << e;
    return out.toUtf8();
}

// Writes lines "<prefix><i>" for i in [first, first + count) (texts padded with 'x' to
// textBytes when given).
inline void WriteLogFile(QString const& path, QString const& prefix, int first, int count, int textBytes = 0)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    for (int i = first; i < first + count; ++i) {
        QByteArray text = (prefix + QString::number(i)).toUtf8();
        if (textBytes > text.size())
            text.append(QByteArray(textBytes - text.size(), 'x'));
        file.write(LogLine(text));
    }
}

// A file of exactly size bytes made of valid lines whose texts start with the prefix.
inline void WriteLogFileOfSize(QString const& path, QString const& prefix, qint64 size)
{
    QByteArray data;
    int i = 0;
    QByteArray const probe = LogLine((prefix + "0").toUtf8());
    while (size - data.size() >= 2 * probe.size() + 20)
        data += LogLine((prefix + QString::number(i++)).toUtf8());
    // One last line whose padding makes up the rest.
    QByteArray text = (prefix + QString::number(i)).toUtf8();
    qint64 const rest = size - data.size() - LogLine(text).size();
    text.append(QByteArray(int(rest), 'p'));
    data += LogLine(text);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
    file.close();
    ASSERT_EQ(QFileInfo(path).size(), size);
}

// The environment of a helper program whose home (and data folders) is home and whose
// temporary folder, which names the shared-memory segments of the instance numbering, is
// tmp.
inline QProcessEnvironment HelperEnvironment(QString const& home, QString const& tmp)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    QString const runtime = home + "/.runtime";
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("TMPDIR", tmp);
    return env;
}

// The log folder that a helper with this home uses (the 64-channel unit's).
inline QString HelperLogFolder(QString const& home)
{
    return home + "/.local/share/Tarnwell/Tarnwell/ZRX V1.31/PersistentData/Unit/EventLogs";
}

// The eventlog_peer helper, talked to over its stdin and stdout.
class cEventLogPeer : public cHelperProcess
{
public:
    cEventLogPeer(QProcessEnvironment const& env, QStringList const& arguments)
        : cHelperProcess("eventlog_peer", arguments, env)
    {
    }

    // Waits for READY; returns the suffix ("" for none) and fills in the main log file.
    bool WaitReady(QString* suffix = nullptr, QString* mainFile = nullptr)
    {
        QString const line = WaitForLine("^READY ", 10000);
        if (line.isEmpty())
            return false;
        QString const s = line.section(' ', 1, 1);
        if (suffix)
            *suffix = s == "-" ? QString() : s;
        if (mainFile)
            *mainFile = line.section(' ', 2);
        return true;
    }
    // The recent list the helper's logger holds: (param2, level, text) lines.
    QStringList Prior()
    {
        int const start = mSeen;
        Command("prior");
        QString const end = WaitForLine("^PRIOR ", 10000);
        QStringList events;
        for (int i = start; i < mLines.size() && mLines[i] != end; ++i)
            if (mLines[i].startsWith("EVENT "))
                events << mLines[i].mid(6);
        return events;
    }
};

} // namespace nEventLogTest
