// How long the Assign page's crosspoint grid takes to open on an offline ZRX-64 with every
// mix a zone: from asking the grid for its input-to-zone matrix (which also makes every
// crosspoint's fader and mute) to the first frame of a window that shows it in the grid
// control, 64 inputs by 64 zones; then the same for a rebuild of the matrix already shown.
// The application core, the offline unit and the QML come up as the program brings them up.
// Prints the minimum, median and maximum of each over the runs.
//   scripts/netns-run.sh build/<release dir>/bench/bench_assign_grid [runs]
#include "BenchSupport.h"
#include "tests/fixtures/SanitizerDefaults.h"
#include "SystemManager/ApplicationCore.h"
#include "SystemManager/MixerPages/AssignGridBackend.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerRegistration.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSettings>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

char const* const PAGE = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/qml"
Window {
    width: 1024; height: 768
    visible: true
    color: "black"
    property alias grid: gridControl
    GridControl { id: gridControl; anchors.fill: parent; topAxisHeight: 95 }
}
)";

void Print(char const* what, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    if (values.empty())
        return;
    std::printf("%-10s min %8.1f ms   median %8.1f ms   max %8.1f ms\n", what, values.front(),
                values[values.size() / 2], values.back());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_CONTROLS_STYLE", "Material");
    cApplicationCore::SetProgramFont();
    QApplication app(argc, argv);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    int const runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    cApplicationCore core(app, false);
    cSystemManager* sm = core.SystemManager();
    // The core's shutdown deletes the engine.
    auto* engine = new QQmlEngine;
    PrepareQmlEngine(*engine, *sm);

    sm->runOfflineBrindlet();
    if (!nBench::WaitFor([sm] { return sm->connectedToUnit() && !sm->isBusy(); }, 180000)) {
        std::fprintf(stderr, "the offline unit did not connect\n");
        return 1;
    }
    int const mixes = sm->unitNumberOfMixes();
    if (sm->numberOfZones() != mixes) {
        QList<bool> pairs;
        QList<int> ways;
        for (int m = 0; m < mixes; ++m) {
            ways << 0;
            if (m % 2 == 0)
                pairs << false;
        }
        sm->setZonesConfig(mixes, pairs, ways);
        nBench::WaitFor([sm, mixes] { return sm->numberOfZones() == mixes && !sm->isBusy(); }, 180000);
    }
    cAssignGridBackend* grid = sm->assignGrid();
    if (!grid) {
        std::fprintf(stderr, "no assign grid\n");
        return 1;
    }

    QQmlComponent component(engine);
    component.setData(PAGE, QUrl(QStringLiteral("qrc:/bench/AssignGridPage.qml")));
    auto* window = qobject_cast<QQuickWindow*>(component.create());
    if (!window) {
        std::fprintf(stderr, "page did not load: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    QObject* control = window->property("grid").value<QObject*>();
    bool swapped = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&swapped] { swapped = true; }, Qt::DirectConnection);

    std::vector<double> open, rebuild;
    for (int run = 0; run < runs; ++run) {
        // Hidden and on another matrix, as the page is before its tab is chosen.
        grid->setShowing(false);
        control->setProperty("interfaceObject", QVariant::fromValue<QObject*>(nullptr));
        grid->setForInputToGroup();
        nBench::WaitFor([] { return false; }, 200);

        QElapsedTimer timer;
        timer.start();
        grid->setForInputToZone();
        grid->setShowing(true);
        control->setProperty("interfaceObject", QVariant::fromValue<QObject*>(grid));
        swapped = false;
        window->update();
        nBench::WaitFor([&] { return swapped; }, 60000);
        open.push_back(double(timer.nsecsElapsed()) / 1e6);

        timer.restart();
        swapped = false;
        grid->setForInputToZone();
        window->update();
        nBench::WaitFor([&] { return swapped; }, 60000);
        rebuild.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("Assign grid, %d inputs x %d zones, %d cells, %d runs\n", grid->Rows(), grid->Columns(),
                int(grid->Cells().size()), runs);
    Print("open", open);
    Print("rebuild", rebuild);
    std::fflush(stdout);

    delete window;
    sm->disconnectFromUnit();
    nBench::WaitFor([sm] { return sm->ConnectionState() == cSystemManager::NOT_CONNECTED; }, 10000);
    core.Shutdown(engine);
    return 0;
}
