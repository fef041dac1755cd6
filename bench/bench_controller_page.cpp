// What the "Controllers" tab costs with a large installation. Each figure is taken in a fresh
// process that brings the program up as its main does and runs an offline ZRX-64 (104
// controller slots) from the connect page's button, with 70 RP6 controllers announced to
// discovery, and, in the same run and alternating with it, with none announced:
//   - open: from the click on the "Controllers" tab to the first frame with the page shown;
//   - page build: the tab's page made afresh (as on every connection), to the first frame;
//   - RP1 slots: from the click on the "RP1" kind tab to the first frame with its 64 rows
//     listed (this includes the tab's 250 ms settling time);
//   - assignment grid: from the click on the assignment button to the first frame with the
//     grid of found controllers shown;
//   - switching the edited slot: from the click on another slot's row to the first frame
//     after the slot mirror was re-pointed (median of 20 switches), and to the first frame
//     after its links to the new slot's manager were made (median of 10).
// The parent prints each with its minimum, median and maximum, and the medians side by side.
//
// Run in a private network namespace, from a Release build:
//   scripts/netns-run.sh build/<dir>/bench/bench_controller_page [repetitions]
#include "BenchSupport.h"
#include "MainWindowBench.h"
#include "ProgramChild.h"
#include "SystemManager/IPController/IPCStatusHub.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/QT/UnitFinder.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <atomic>
#include <functional>
#include <cstdio>

namespace {

using nBench::Click;
using nBench::Emit;
using nBench::FindByName;
using nBench::MonotonicNs;
using nBench::Ms;
using nBench::Visible;
using nBench::WaitFor;

QQuickItem* ItemNamed(QQuickWindow* window, QString const& name)
{
    return qobject_cast<QQuickItem*>(FindByName(window, name));
}

int Child(int argc, char** argv, int found)
{
    nBench::cProgramChild program(argc, argv);
    if (!program.Loaded())
        return 2;
    cSystemManager* sm = program.SM();
    QQuickWindow* window = program.WaitForConnectPage(QStringLiteral("runOfflineZRX64Button"), 30000);
    if (!window)
        return 3;
    WaitFor([] { return false; }, 300);   // the connect page settled
    QQuickItem* button = ItemNamed(window, QStringLiteral("runOfflineZRX64Button"));
    if (!button)
        return 4;
    Click(button);
    if (!WaitFor([&] { return sm->connectedToUnit() && !sm->isBusy() && Visible(window, QStringLiteral("unitStatusPage")); },
                 120000))
        return 5;
    for (int i = 0; i < found; ++i) {
        sUnit unit;
        unit.Address = QHostAddress(QStringLiteral("127.0.1.%1").arg(i + 1));
        unit.Name = QStringLiteral("Wall %1").arg(i, 2, 10, QChar('0'));
        unit.FindString = cIPCStatusHub::FindString(cIPCStatusHub::RP_6);
        gMultiUnitFinder->UnitSeen(unit);
    }

    std::atomic<qint64> lastFrame{0};
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { lastFrame = MonotonicNs(); },
                     Qt::DirectConnection);
    // From a click (or a call) until the condition holds, to the next frame; -1 when it never does.
    auto timed = [&](std::function<void()> const& act, std::function<bool()> const& done) -> double {
        qint64 const start = MonotonicNs();
        act();
        if (!WaitFor(done, 30000))
            return -1;
        qint64 const at = MonotonicNs();
        WaitFor([&] { return lastFrame.load() > at; }, 2000);
        return Ms(lastFrame.load() - start);
    };
    auto clickNamed = [&](QString const& name) {
        if (QQuickItem* item = ItemNamed(window, name))
            Click(item);
    };
    char const* const suffix = found > 0 ? "_70_found" : "_none_found";
    auto figure = [suffix](char const* what, double value) { Emit((QByteArray(what) + suffix).constData(), value); };

    clickNamed(QStringLiteral("tabConfigure"));
    if (!WaitFor([&] { return Visible(window, QStringLiteral("configureTabControllers")); }, 30000))
        return 6;
    WaitFor([] { return false; }, 200);
    figure("open_controllers_tab_ms", timed([&] { clickNamed(QStringLiteral("configureTabControllers")); },
                                            [&] { return Visible(window, QStringLiteral("ipControllersPage")); }));

    // The page as each connection builds it.
    QObject* loader = FindByName(window, QStringLiteral("controllersLoader"));
    if (!loader)
        return 7;
    loader->setProperty("active", false);
    WaitFor([] { return false; }, 200);
    figure("build_controllers_page_ms", timed([&] { loader->setProperty("active", true); },
                                              [&] { return Visible(window, QStringLiteral("ipControllersPage")); }));
    WaitFor([] { return false; }, 200);

    figure("rp1_slots_listed_ms", timed([&] { clickNamed(QStringLiteral("ipcTabRP1")); },
                                        [&] { return Visible(window, QStringLiteral("ipcSlotRow0")) &&
                                                     sm->ipcHub()->ipcSelectedType() == cIPCStatusHub::RP_1; }));
    clickNamed(QStringLiteral("ipcTabRP6"));
    if (!WaitFor([&] { return sm->ipcHub()->ipcSelectedType() == cIPCStatusHub::RP_6 &&
                              Visible(window, QStringLiteral("ipcSlotRow5")); }, 30000))
        return 8;
    WaitFor([] { return false; }, 200);

    figure("open_assignment_grid_ms", timed([&] { clickNamed(QStringLiteral("ipcAssignmentButton")); },
                                            [&] { return Visible(window, QStringLiteral("grid0")); }));
    // Closed with its button, as a user does; its fading out ended too: until then the popup's
    // overlay takes the clicks.
    QObject* grid = FindByName(window, QStringLiteral("ipcAssignmentGrid"));
    if (!grid)
        return 9;
    clickNamed(QStringLiteral("cancelButton"));
    if (!WaitFor([&] { return !grid->property("visible").toBool(); }, 5000))
        return 10;
    WaitFor([] { return false; }, 200);

    std::vector<double> switches;
    for (int i = 0; i < 20; ++i) {
        int const row = (i % 5) + 1;
        double const ms = timed([&] { clickNamed(QStringLiteral("ipcSlotRow%1").arg(row)); },
                                [&] { return sm->ipcHub()->ipcSelectedIndex() == row; });
        if (ms < 0)
            return 11;
        switches.push_back(ms);
        WaitFor([] { return false; }, 50);
    }
    figure("switch_edited_slot_ms", nBench::Median(switches));
    // The same, until the re-pointed slot mirror's links are made and the unit has sent it the
    // new slot's settings.
    std::vector<double> settled;
    for (int i = 0; i < 10; ++i) {
        int const row = (i % 5) + 1;
        double const ms = timed([&] { clickNamed(QStringLiteral("ipcSlotRow%1").arg(row)); }, [&] {
            return sm->ipcHub()->ipcSelectedIndex() == row && gSystemBuilder && !gSystemBuilder->IsBusy();
        });
        if (ms < 0)
            return 12;
        settled.push_back(ms);
        WaitFor([] { return false; }, 50);
    }
    figure("switch_edited_slot_settled_ms", nBench::Median(settled));

    sm->disconnectFromUnit();
    WaitFor([&] { return sm->ConnectionState() == cSystemManager::NOT_CONNECTED; }, 30000);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--child")
        return Child(argc, argv, QByteArray(argv[2]).toInt());
    QCoreApplication app(argc, argv);
    int const repetitions = argc > 1 ? qBound(1, QByteArray(argv[1]).toInt(), 50) : 5;
    QString const self = QCoreApplication::applicationFilePath();
    nBench::sFigureTable figures;
    for (int i = 0; i < repetitions; ++i) {
        // Alternating, so that a slow stretch of the machine falls on both.
        for (int found : {i % 2 == 0 ? 70 : 0, i % 2 == 0 ? 0 : 70})
            figures.RunChild(self, {QStringLiteral("--child"), QString::number(found)},
                             found > 0 ? "70 found" : "none found");
    }
    figures.Print(48);
    for (char const* what : {"open_controllers_tab_ms", "build_controllers_page_ms", "rp1_slots_listed_ms",
                             "open_assignment_grid_ms", "switch_edited_slot_ms", "switch_edited_slot_settled_ms"}) {
        std::vector<double> const with = figures.Values.value(QString::fromLatin1(what) + "_70_found");
        std::vector<double> const without = figures.Values.value(QString::fromLatin1(what) + "_none_found");
        if (!with.empty() && !without.empty())
            std::printf("%s, median: %.1f ms with 70 found, %.1f ms with none (%+.1f ms)\n", what,
                        nBench::Median(with), nBench::Median(without), nBench::Median(with) - nBench::Median(without));
    }
    return 0;
}
