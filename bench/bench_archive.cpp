// Packing and unpacking a show-sized folder (the 501 scene files of empty scenes, as a show
// file holds them) with gzip: time and peak memory of cArchiveManager, against tar czf /
// tar xzf on the same folder.
//
// Every measured step runs in a child process of its own (this program started again with
// "--step"), so that its peak resident size (getrusage) is its own; the tar steps run tar
// with fixed arguments inside such a child and count the child's children (tar and the
// gzip it starts). An idle child gives the baseline of a process that only starts Qt.
//
//   bench_archive [repetitions]
#include "Common/ArchiveManager.h"
#include "Common/Scene.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

// The kernel keeps this figure as a high-water mark that never falls within a process, so two
// steps measured in one process would share the larger peak. On Linux it is in kilobytes. For
// RUSAGE_CHILDREN it is the largest single descendant that has ended and been waited for, not the
// sum of tar and gzip.
long MaxRssKb(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

// False when tar can't be started, runs past 120 s, crashes or returns non-zero; the exit code
// means something only after a normal exit, so that is tested first. Waiting here also reaps tar,
// without which RUSAGE_CHILDREN would not count it.
bool RunTar(QStringList const& arguments)
{
    QProcess tar;
    tar.start(QStringLiteral("tar"), arguments);
    return tar.waitForFinished(120000) && tar.exitStatus() == QProcess::NormalExit && tar.exitCode() == 0;
}

// One step, in this (child) process. Prints "ms kb".
int Step(QStringList const& args)
{
    QString const step = args.value(0);
    QElapsedTimer timer;
    timer.start();
    bool ok = true;
    // The tar steps switch this to RUSAGE_CHILDREN, since their work happens outside this process.
    int who = RUSAGE_SELF;
    if (step == "idle") {
    } else if (step == "pack") {
        ok = cArchiveManager::ArchiveDirectory(args.value(1), args.value(2), cArchiveManager::GZIP_COMPRESSION,
                                               nullptr);
    } else if (step == "unpack") {
        ok = cArchiveManager::Extract(args.value(1), args.value(2));
    } else if (step == "tar-pack") {
        // Changing to the parent folder and naming only the last path component makes the entries
        // start with "archive/", the subfolder that main looks for after unpacking.
        ok = RunTar({"czf", args.value(2), "-C", QFileInfo(args.value(1)).absolutePath(),
                     QFileInfo(args.value(1)).fileName()});
        who = RUSAGE_CHILDREN;
    } else if (step == "tar-unpack") {
        // tar's -C needs a folder that already exists.
        QDir().mkpath(args.value(2));
        ok = RunTar({"xzf", args.value(1), "-C", args.value(2)});
        who = RUSAGE_CHILDREN;
    } else {
        // An unknown step still prints its line, but the exit code of 1 makes RunChild reject it.
        ok = false;
    }
    // Read before the memory figure, so getrusage is not timed. For the tar steps the time
    // includes starting tar.
    double const ms = timer.nsecsElapsed() / 1e6;
    printf("%.3f %ld\n", ms, MaxRssKb(who));
    return ok ? 0 : 1;
}

struct sResult
{
    double ms = 0;
    long kb = 0;
};

// The child times itself, so process start-up is not in the milliseconds. The 300 s limit is
// longer than RunTar's 120 s, which lets a stuck tar be reported by the child itself. On failure
// the result keeps its old values.
bool RunChild(QStringList const& stepArgs, sResult& result)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), QStringList{"--step"} + stepArgs);
    if (!child.waitForFinished(300000) || child.exitCode() != 0)
        return false;
    QTextStream in(child.readAllStandardOutput());
    in >> result.ms >> result.kb;
    return true;
}

// Flattens a folder tree into one byte string, so that two trees can be compared with ==. Paths
// are relative to the root, which lets copies in different places match.
QByteArray Contents(QString const& root)
{
    QByteArray all;
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // The directory iterator gives no fixed order; unsorted, identical trees could compare as
    // different.
    files.sort();
    for (QString const& f : files) {
        QFile file(root + "/" + f);
        file.open(QIODevice::ReadOnly);
        all += f.toUtf8() + '\0' + file.readAll();
    }
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // A child must branch off here, before the temporary folder and scene files are made.
    if (args.value(0) == "--step")
        return Step(args.mid(1));
    // Text that is not a number converts to 0 and is raised to 1, so repetition 0 always exists
    // for the comparison at the end.
    int const repetitions = qMax(1, args.value(0, "7").toInt());

    QTemporaryDir tmp;
    QString const folder = tmp.path() + "/archive";
    QDir().mkpath(folder);
    qint64 folderBytes = 0;
    for (UWORD n = 0; n <= 500; ++n) {
        // The 501 passes give scene numbers 0 to 499 and then 65534.
        UWORD const number = (n == 500) ? 65534 : n;
        cUnitScene scene;
        scene.Reset();
        QFile file(folder + "/" + SceneFileName(number));
        if (!file.open(QIODevice::WriteOnly) || !scene.WriteSceneFile(file)) {
            fprintf(stderr, "could not write %s\n", qPrintable(file.fileName()));
            return 1;
        }
        folderBytes += file.size();
    }
    printf("folder: 501 scene files of an empty scene (cUnitScene::WriteSceneFile), %lld bytes in all, "
           "%lld bytes each\n",
           static_cast<long long>(folderBytes), static_cast<long long>(folderBytes / 501));

    // Order matters: each unpack step reads the archive its pack step left behind.
    struct sStep
    {
        char const* label;
        char const* step;
        bool pack;
    } const steps[] = {
        {"idle child (baseline)", "idle", false},
        {"cArchiveManager pack (gzip)", "pack", true},
        {"tar czf", "tar-pack", true},
        {"cArchiveManager unpack", "unpack", false},
        {"tar xzf", "tar-unpack", false},
    };
    QString const ours = tmp.path() + "/ours.tar.gz";
    QString const theirs = tmp.path() + "/theirs.tar.gz";
    printf("%-30s %10s %10s %10s %12s\n", "step", "median ms", "min ms", "max ms", "peak RSS kB");
    for (sStep const& s : steps) {
        std::vector<double> times;
        long peak = 0;
        for (int r = 0; r < repetitions; ++r) {
            // Each unpack repetition gets its own target folder, so none writes over files from an
            // earlier one.
            QString const step = s.step;
            QStringList stepArgs{step};
            if (step == "pack")
                stepArgs << folder << ours;
            else if (step == "tar-pack")
                stepArgs << folder << theirs;
            else if (step == "unpack")
                stepArgs << ours << tmp.path() + QString("/out-ours-%1").arg(r);
            else if (step == "tar-unpack")
                stepArgs << theirs << tmp.path() + QString("/out-tar-%1").arg(r);
            sResult result;
            if (!RunChild(stepArgs, result)) {
                fprintf(stderr, "step %s failed\n", s.step);
                return 1;
            }
            times.push_back(result.ms);
            peak = std::max(peak, result.kb);
        }
        std::sort(times.begin(), times.end());
        // With 7 repetitions index 3 is the true median; with an even count such as 4, index 2
        // picks the upper of the two middle times. Memory is the largest of all repetitions.
        printf("%-30s %10.2f %10.2f %10.2f %12ld\n", s.label, times[times.size() / 2], times.front(), times.back(),
               peak);
    }
    printf("archive sizes: ours %lld bytes, tar %lld bytes\n", static_cast<long long>(QFileInfo(ours).size()),
           static_cast<long long>(QFileInfo(theirs).size()));
    QByteArray const original = Contents(folder);
    // Only the first repetition's output is compared.
    bool const exact = Contents(tmp.path() + "/out-ours-0/archive") == original &&
                       Contents(tmp.path() + "/out-tar-0/archive") == original;
    printf("unpacked folders byte-exact: %s\n", exact ? "yes" : "NO");
    // Cross-check: each tool unpacks the other's archive.
    sResult cross;
    bool const crossOk = RunChild({"unpack", theirs, tmp.path() + "/cross-ours"}, cross) &&
                         RunChild({"tar-unpack", ours, tmp.path() + "/cross-tar"}, cross) &&
                         Contents(tmp.path() + "/cross-ours/archive") == original &&
                         Contents(tmp.path() + "/cross-tar/archive") == original;
    printf("each unpacks the other's archive byte-exact: %s\n", crossOk ? "yes" : "NO");
    return exact && crossOk ? 0 : 1;
}
