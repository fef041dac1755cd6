#pragma once
// What the timing programs that run the program's main window in a child process share: a
// figure line for the parent, finding an item of the window by its object name, a left click,
// a virtual X server of the parent's own, and the process's CPU over a stretch of time.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <unistd.h>
#include <sys/resource.h>
#include <QString>
#include <QMap>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "GridDrag.h"

namespace nBench {

// One figure for the parent: "FIGURE key value note".
inline void Emit(char const* key, double value, QString const& note = QString())
{
    std::printf("FIGURE %s %.3f %s\n", key, value, note.toUtf8().constData());
    std::fflush(stdout);
}

// The first visible object of that name in the window (through the items, their children and
// the controls' content items), else the first hidden one, else null.
inline QObject* FindByName(QQuickWindow* window, QString const& name)
{
    QObject* const shown = FindIn(window, [&name](QObject* o) {
        auto* item = qobject_cast<QQuickItem*>(o);
        return o->objectName() == name && (!item || item->isVisible());
    });
    return shown ? shown : FindIn(window, [&name](QObject* o) { return o->objectName() == name; });
}

inline bool Visible(QQuickWindow* window, QString const& name)
{
    auto* item = qobject_cast<QQuickItem*>(FindByName(window, name));
    return item && item->isVisible();
}

// A left click at a point of the item (its centre by default), sent to its window.
inline void Click(QQuickItem* item, QPointF local)
{
    QQuickWindow* window = item->window();
    QPointF const p = item->mapToScene(local);
    QMouseEvent press(QEvent::MouseButtonPress, p, p, window->mapToGlobal(p.toPoint()), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, p, p, window->mapToGlobal(p.toPoint()), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QCoreApplication::sendEvent(window, &release);
}
inline void Click(QQuickItem* item) { Click(item, QPointF(item->width() / 2, item->height() / 2)); }

// A virtual X server of our own for the children that run on X11, up before they start so
// that its own start is not counted. Empty when there is none.
inline QString StartXvfb(QProcess& server)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        return QString();
    for (int attempt = 0; attempt < 5; ++attempt) {
        int const display = 100 + int((QCoreApplication::applicationPid() + attempt * 37) % 800);
        QString const socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
        if (QFile::exists(socket) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
            continue;
        server.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(display), QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                              QStringLiteral("1280x1024x24")});
        QElapsedTimer timer;
        timer.start();
        while (!QFile::exists(socket) && server.state() != QProcess::NotRunning && timer.elapsed() < 10000)
            server.waitForFinished(50);
        if (QFile::exists(socket))
            return QStringLiteral(":%1").arg(display);
        server.kill();
        server.waitForFinished();
    }
    return QString();
}

// The environment of a child run of the program: its own home (and runtime, temporary and XDG
// folders in it) so that nothing it stores outlives it, on the X server given, or offscreen
// when none is.
inline QProcessEnvironment ChildEnvironment(QTemporaryDir const& home, QString const& display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (char const* key : {"HOME", "XDG_RUNTIME_DIR", "TMPDIR"})
        env.insert(QLatin1String(key), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + "/.local/share");
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + "/.config");
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + "/.cache");
    QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!display.isEmpty()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    return env;
}

// Ends the parent's virtual X server.
inline void StopXvfb(QProcess& server)
{
    if (server.state() == QProcess::NotRunning)
        return;
    server.terminate();
    if (!server.waitForFinished(5000))
        server.kill();
    server.waitForFinished();
}

// The process's CPU seconds (user and system, all threads).
inline double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Each thread's CPU ticks (utime + stime of /proc/self/task/<id>/stat), keyed "name/id".
inline QMap<QString, long> ThreadTicks()
{
    QMap<QString, long> ticks;
    for (QString const& id : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(QStringLiteral("/proc/self/task/%1/stat").arg(id));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QByteArray const line = f.readAll();
        int const open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        QList<QByteArray> const fields = line.mid(close + 2).split(' ');
        if (fields.size() < 13)
            continue;   // fields from the state on: utime is the 12th, stime the 13th
        ticks[QString::fromUtf8(line.mid(open + 1, close - open - 1)) + '/' + id] =
            fields[11].toLong() + fields[12].toLong();
    }
    return ticks;
}

// The process's CPU over a stretch of time.
struct sCpu {
    double Cpu = 0;
    qint64 Wall = 0;
    QMap<QString, long> Threads;
    void Start()
    {
        Threads = ThreadTicks();
        Wall = MonotonicNs();
        Cpu = ProcessCpuSeconds();
    }
    // CPU % of one core since Start; the note names the busiest threads.
    double Stop(QString& note) const
    {
        double const cpu = ProcessCpuSeconds() - Cpu;
        double const wall = double(MonotonicNs() - Wall) / 1e9;
        QMap<QString, long> const after = ThreadTicks();
        std::vector<std::pair<long, QString>> busiest;
        for (auto it = after.begin(); it != after.end(); ++it)
            busiest.emplace_back(it.value() - Threads.value(it.key()), it.key());
        std::sort(busiest.begin(), busiest.end(), [](auto const& a, auto const& b) { return a.first > b.first; });
        double const hz = double(sysconf(_SC_CLK_TCK));
        QStringList parts;
        for (size_t i = 0; i < busiest.size() && i < 5 && busiest[i].first > 0; ++i)
            parts << QStringLiteral("%1=%2%").arg(busiest[i].second).arg(100.0 * busiest[i].first / hz / wall, 0, 'f', 2);
        note = parts.join(',');
        return 100.0 * cpu / wall;
    }
};

// The figures the parent gathers from its children's "FIGURE" lines, each key with its values
// and the note of its worst (largest) value.
struct sFigureTable {
    QMap<QString, std::vector<double>> Values;
    QMap<QString, QString> Notes;

    // Takes every figure line of a child's output, its key given the suffix.
    void TakeLines(QByteArray const& output, QString const& suffix)
    {
        for (QByteArray const& line : output.split('\n')) {
            QList<QByteArray> const parts = line.split(' ');
            if (parts.size() < 3 || parts[0] != "FIGURE")
                continue;
            QString const key = QString::fromLatin1(parts[1]) + suffix;
            double const value = parts[2].toDouble();
            std::vector<double>& v = Values[key];
            if (v.empty() || value > *std::max_element(v.begin(), v.end()))
                Notes[key] = QString::fromUtf8(parts.mid(3).join(' '));
            v.push_back(value);
        }
    }

    // Runs this program again (self) with the arguments on a temporary home of its own,
    // offscreen, and takes the figures it prints; false when it failed or overran (what it
    // said on its error output then goes to ours, under the label).
    bool RunChild(QString const& self, QStringList const& arguments, char const* label, int timeoutMs = 300000)
    {
        QTemporaryDir home;
        QProcess p;
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.setProcessEnvironment(ChildEnvironment(home, QString()));
        p.start(self, arguments);
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished();
            return false;
        }
        TakeLines(p.readAllStandardOutput(), QString());
        if (p.exitCode() != 0)
            std::fprintf(stderr, "child (%s) ended with %d: %s\n", label, p.exitCode(),
                         p.readAllStandardError().right(2000).constData());
        return p.exitCode() == 0;
    }

    // Every figure with its count, minimum, median and maximum, and the note of its worst.
    void Print(int keyWidth) const
    {
        std::printf("%-*s %5s %10s %10s %10s  %s\n", keyWidth, "figure", "runs", "min", "median", "max", "at the worst");
        for (auto it = Values.begin(); it != Values.end(); ++it) {
            std::vector<double> v = it.value();
            if (v.empty())
                continue;
            std::sort(v.begin(), v.end());
            std::printf("%-*s %5zu %10.3f %10.3f %10.3f  %s\n", keyWidth, it.key().toUtf8().constData(), v.size(),
                        v.front(), v[v.size() / 2], v.back(), Notes.value(it.key()).toUtf8().constData());
        }
    }
};

} // namespace nBench
