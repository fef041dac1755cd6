// The program itself, started as a separate process with a home of its own: it boots into the
// main window and ends in order on a termination signal, shows the window on a virtual X server,
// and ends with -1 when the main window's QML does not load.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>

namespace test_program {

namespace {
struct sRun {
    int ExitCode = 0;
    QProcess::ExitStatus Status = QProcess::NormalExit;
    QString Output;
    bool Booted = false;
};

// Starts the program with a home and a temporary folder of its own; once it has booted (or ended), asks it to quit.
// With xvfb it runs as the README's run command runs it without a display, on a virtual X
// server (xvfb-run), where a script reports "MAIN WINDOW VIEWABLE" once the X server maps the
// main window and then asks the program to quit.
sRun RunProgram(QString const& program, QTemporaryDir const& home, bool xvfb = false)
{
    sRun run;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    // Its own temporary folder too: the keys of the single-copy locks (the log number among
    // them) live there, and this test process, once an earlier case of it has logged, holds
    // the first log number for the rest of its life.
    env.insert(QStringLiteral("TMPDIR"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Qt's platform plugin keeps a few objects until exit, which the leak checker would report.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:halt_on_error=1:abort_on_error=1"));
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (xvfb) {
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        QString const script = QStringLiteral(
            "\"$0\" & pid=$!; i=0; while [ $i -lt 1200 ] && kill -0 $pid 2>/dev/null; do "
            "if xwininfo -name 'ZRX System Manager' 2>/dev/null | grep -q IsViewable; then "
            "echo 'MAIN WINDOW VIEWABLE'; break; fi; i=$((i+1)); sleep 0.1; done; "
            "kill -TERM $pid; wait $pid; echo \"PROGRAM EXIT $?\"");
        process.setProcessEnvironment(env);
        // Display numbers from one of our own, so that servers started at the same time by
        // other test processes are not raced for the same number.
        QString const firstDisplay = QString::number(100 + QCoreApplication::applicationPid() % 800);
        process.start(QStringLiteral("xvfb-run"), {QStringLiteral("-a"), QStringLiteral("-n"), firstDisplay, QStringLiteral("sh"),
                                                   QStringLiteral("-c"), script, program});
    } else {
        process.setProcessEnvironment(env);
        process.start(program, QStringList());
    }
    EXPECT_TRUE(process.waitForStarted(10000));
    QRegularExpression const booted(QStringLiteral("Booted in: \\d+ms"));
    QElapsedTimer timer;
    timer.start();
    // Under xvfb the script ends the program as soon as its window is viewable; its own
    // bound (1200 looks) can take minutes on a loaded machine, and this wait outlasts it.
    int const limitMs = xvfb ? 240000 : 60000;
    while (process.state() != QProcess::NotRunning && timer.elapsed() < limitMs) {
        process.waitForReadyRead(100);
        run.Output += QString::fromLocal8Bit(process.readAll());
        if (!xvfb && booted.match(run.Output).hasMatch()) {
            run.Booted = true;
            process.waitForFinished(500);   // the main window comes up meanwhile
            run.Output += QString::fromLocal8Bit(process.readAll());
            process.terminate();
            break;
        }
    }
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.Output += QString::fromLocal8Bit(process.readAll());
    run.ExitCode = process.exitCode();
    run.Status = process.exitStatus();
    run.Booted = booted.match(run.Output).hasMatch();
    return run;
}
} // namespace

TEST(Program, BootsIntoTheMainWindowAndEndsInOrderOnATerminationSignal)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    sRun const run = RunProgram(QStringLiteral(ZRX_PROGRAM), home);
    EXPECT_TRUE(run.Booted) << run.Output.toStdString();
    EXPECT_EQ(run.Status, QProcess::NormalExit) << run.Output.toStdString();
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
    // The main window's QML loads without a warning, the views' own among them.
    EXPECT_FALSE(run.Output.contains(QStringLiteral("qrc:/"))) << run.Output.toStdString();
    EXPECT_FALSE(run.Output.contains(QStringLiteral("Model size of"))) << run.Output.toStdString();
    // The launch reached the program's own event log.
    QByteArray log;
    QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString const path = it.next();
        log += path.toUtf8() + "\n";
        if (!path.endsWith(QLatin1String("SystemManagerEventLog.log")))
            continue;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            log += f.readAll();
    }
    EXPECT_TRUE(log.contains("ZRX SystemManager launched - V1.31 - Rev. 76070")) << log.toStdString();
}

TEST(Program, UnderXvfbItShowsTheMainWindowAndLogsItsBootTime)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty()) << "package xvfb";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty()) << "package x11-utils";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    sRun run = RunProgram(QStringLiteral(ZRX_PROGRAM), home, true);
    // On a loaded machine the virtual server xvfb-run started has once refused the program's
    // connection (seen beside an 8-job build): that is the server's start, not the program, and
    // a second server is asked for once.
    if (!run.Booted && run.Output.contains(QStringLiteral("could not connect to display"))) {
        std::cerr << "The virtual X server refused the connection; once more with another:\n"
                  << run.Output.toStdString() << std::endl;
        run = RunProgram(QStringLiteral(ZRX_PROGRAM), home, true);
    }
    EXPECT_TRUE(run.Booted) << run.Output.toStdString();
    EXPECT_TRUE(run.Output.contains(QStringLiteral("MAIN WINDOW VIEWABLE"))) << run.Output.toStdString();
    EXPECT_TRUE(run.Output.contains(QStringLiteral("PROGRAM EXIT 0"))) << run.Output.toStdString();
}

TEST(Program, BrokenMainWindowQmlEndsWithMinusOne)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    sRun const run = RunProgram(QStringLiteral(ZRX_BROKEN_MAIN_QML_PROGRAM), home);
    EXPECT_FALSE(run.Booted) << run.Output.toStdString();
    EXPECT_EQ(run.Status, QProcess::NormalExit) << run.Output.toStdString();
    EXPECT_EQ(run.ExitCode, 255) << run.Output.toStdString();   // -1
    EXPECT_TRUE(run.Output.contains(QStringLiteral("Unable to load the main window"))) << run.Output.toStdString();
}

}  // namespace test_program
