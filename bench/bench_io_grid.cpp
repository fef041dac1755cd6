// The I/O patchbay of the Assign page, in the program's main window against an offline
// ZRX-64 run in this process:
//   - open: from a mouse click on the "Assign" tab (the patchbay is its first page) to the
//     first frame the main window swaps after the grid shows;
//   - line: a dragged line over 64 cells of the input grid (inputs 1-64 from 64 I/O port
//     inputs, what the grid control hands over on release) until the unit's router holds
//     all 64 patches.
// Each run first leaves the page (the "Channels" tab) and, for the line, empties the inputs.
// Prints the minimum, median and maximum of each over the runs.
//   scripts/netns-run.sh build/<release dir>/bench/bench_io_grid [runs]
#include "BenchSupport.h"
#include "SystemManager/ApplicationCore.h"
#include "SystemManager/MixerPages/ChannelMapperManager.h"
#include "SystemManager/MixerPages/IOGridBackend.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerRegistration.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QMouseEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSettings>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

using nBench::MonotonicNs;
using nBench::Ms;
using nBench::WaitFor;

constexpr int LINE_CELLS = 64;

QObject* FindByName(QQuickWindow* window, QString const& name)
{
    QList<QObject*> queue{window, window->contentItem()};
    QSet<QObject*> seen;
    while (!queue.isEmpty()) {
        QObject* o = queue.takeFirst();
        if (!o || seen.contains(o))
            continue;
        seen.insert(o);
        if (o->objectName() == name)
            return o;
        queue << o->children();
        if (auto* item = qobject_cast<QQuickItem*>(o))
            for (QQuickItem* c : item->childItems())
                queue << c;
    }
    return nullptr;
}

bool Click(QQuickWindow* window, QString const& name)
{
    auto* item = qobject_cast<QQuickItem*>(FindByName(window, name));
    if (!item)
        return false;
    QPointF const p = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QMouseEvent press(QEvent::MouseButtonPress, p, p, window->mapToGlobal(p.toPoint()), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, p, p, window->mapToGlobal(p.toPoint()), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QCoreApplication::sendEvent(window, &release);
    return true;
}

// What the unit's router holds for an input channel.
sAudioSource UnitInput(int input)
{
    cSyscallMessagesPollLocker lock;
    UWORD const handle = gRegistryRouter ? gRegistryRouter->FindHandle(CHANNEL_MAPPER_OBJECT_NAME) : INVALID_HANDLE;
    auto* mapper = handle == INVALID_HANDLE ? nullptr : dynamic_cast<cChannelMapper*>(gRegistryRouter->GetObject(handle));
    return mapper ? mapper->GetInputChannelSource(UBYTE(input)) : sAudioSource(eAudioSourceType(-1), 0);
}

void Print(char const* what, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    if (values.empty())
        return;
    std::printf("%-6s min %8.1f ms   median %8.1f ms   max %8.1f ms\n", what, values.front(), values[values.size() / 2],
                values.back());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    cApplicationCore::SetProgramFont();
    qputenv("QT_QUICK_CONTROLS_STYLE", "Material");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    int const runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    cApplicationCore core(app, true);
    cSystemManager* sm = core.SystemManager();
    auto* engine = new QQmlApplicationEngine;
    PrepareQmlEngine(*engine, *sm);
    engine->load(QUrl(QStringLiteral("qrc:/main.qml")));
    // The splash comes first; the main window is the top-level window of that name.
    QQuickWindow* window = nullptr;
    WaitFor([&] {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->objectName() == QLatin1String("mainWindow") && w->isVisible())
                window = qobject_cast<QQuickWindow*>(w);
        return window != nullptr;
    }, 30000);
    int failures = 0;
    std::atomic<qint64> lastFrame{0};
    if (window)
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { lastFrame = MonotonicNs(); },
                         Qt::DirectConnection);
    if (!window) {
        std::fprintf(stderr, "no main window\n");
        core.Shutdown(engine);
        return 1;
    }
    sm->runOfflineBrindlet();
    if (!WaitFor([&] { return sm->connectedToUnit() && !sm->isBusy(); }, 120000)) {
        std::fprintf(stderr, "no connection to the offline unit\n");
        core.Shutdown(engine);
        return 1;
    }

    std::vector<double> open, line;
    for (int run = 0; run < runs; ++run) {
        cIOGridBackend* grid = sm->ioGrid();
        cChannelMapperManager* manager = sm->ChannelMapperManager();
        if (!grid || !manager || !Click(window, QStringLiteral("tabChannels")) ||
            !WaitFor([&] { return !grid->showing(); }, 10000)) {
            ++failures;
            continue;
        }
        WaitFor([] { return false; }, 200);   // the page change has been drawn

        qint64 const clicked = MonotonicNs();
        Click(window, QStringLiteral("tabAssign"));
        qint64 shownAt = 0;
        bool const shown = WaitFor([&] {
            if (!shownAt && grid->showing() && grid->Columns() > 0)
                shownAt = MonotonicNs();
            return shownAt && lastFrame.load() > shownAt;
        }, 30000);
        if (!shown) {
            ++failures;
            continue;
        }
        open.push_back(Ms(lastFrame.load() - clicked));

        // The line: empty inputs first, then 64 cells on a diagonal.
        grid->setForInput(QStringLiteral("I/O Port"));
        for (int i = 0; i < LINE_CELLS; ++i)
            manager->SetSourceForPatch(cChannelMapperBase::INPUT_CHANNEL_PATCH, UWORD(i), sAudioSource());
        if (!WaitFor([] {
                for (int i = 0; i < LINE_CELLS; ++i)
                    if (UnitInput(i).mSourceType != AUDIO_SOURCE_NONE)
                        return false;
                return true;
            }, 30000)) {
            ++failures;
            continue;
        }
        WaitFor([] { return false; }, 200);   // the echoes have reached the grid
        int const offset = run % 2;
        QVector<int> rows, columns;
        for (int i = 0; i < LINE_CELLS; ++i) {
            rows << i;
            columns << i + offset;
        }
        qint64 const dragged = MonotonicNs();
        grid->shiftLineClick(rows, columns);
        bool const patched = WaitFor([&] {
            for (int i = 0; i < LINE_CELLS; ++i)
                if (UnitInput(i) != sAudioSource(AUDIO_SOURCE_IO_PORT_INPUT, UWORD(i + offset)))
                    return false;
            return true;
        }, 30000);
        if (!patched) {
            ++failures;
            continue;
        }
        line.push_back(Ms(MonotonicNs() - dragged));
    }

    std::printf("I/O patchbay of an offline ZRX-64, %d runs\n", runs);
    Print("open", open);
    Print("line", line);
    core.Shutdown(engine);
    return failures == 0 ? 0 : 1;
}
