// How long the recall-scope dialog's grids take for a ZRX-64 (64 inputs, every mix a zone,
// named channels), shown as the dialog shows them (the area list above the chosen area's
// grid, in a window the size of the dialog):
//   - create: the grid set built from a scene's filter (every area's trees, cells and
//     loading), the C++ part alone;
//   - open: the same and handed to the view, to the window's first frame after;
//   - the same two for a set of all fifteen areas (the ZRX-64's counts with the front-panel
//     grid as well, more than any model has);
//   - click: a click on the "Input Mixing" grid's root cell (every cell of the largest grid
//     and every group cell recomputed), to the first frame after, measured in turn with
//     - frame: an empty frame of the same window (an update with nothing changed), the
//       reference a click's redraw is read against, and
//     - leaf_click: a click on one leaf cell, and click_call: the root cell's click alone
//       (the cells and group cells recomputed, without drawing);
//   - expand: every group of "Input Mixing" opened (all 16,000 cells shown), to the first
//     frame; expanded_click: a root-cell click in that state.
// Prints the median and range of each over the runs. With a file name after the runs, it
// also saves a picture of the view (the "Input Mixing" grid with its first groups open).
//   scripts/netns-run.sh build/<release dir>/bench/bench_recall_scope [runs] [picture.png]
// Offscreen by default, where Qt Quick draws in software on the GUI thread, so that drawing
// counts; on an X server (xvfb-run -a inside the namespace, QT_QPA_PLATFORM=xcb) it draws
// with OpenGL on a thread of its own, as on a desktop.
#include "BenchSupport.h"
#include "ProgramPreparation.h"
#include "tests/fixtures/SanitizerDefaults.h"
#include "Common/FileLocations.h"
#include "SystemManager/ApplicationCore.h"
#include "SystemManager/ScenePages/CheckBoxGrid.h"
#include "SystemManager/ScenePages/RecallScopeAreas.h"
#include "SystemManager/SystemManagerRegistration.h"

#include <QApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using nBench::MonotonicNs;
using nBench::Ms;
using nBench::WaitFor;

// The dialog is the main window less 20 pixels; the grids get its width less 50 and its
// height less 100.
char const* const PAGE = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/"
Window {
    width: 1580; height: 980
    visible: true
    color: "black"
    property alias scope: scope
    CombinedSafesFilters { id: scope; x: 25; y: 40; width: parent.width - 50; height: parent.height - 100 }
}
)";

nRecallScope::sUnitFacts Facts(bool allAreas)
{
    nRecallScope::sUnitFacts facts = nRecallScope::sUnitFacts::ForModel(nZRXUnitType::ZRX_64_BRINDLET, 64);
    for (int i = 0; i < facts.inputs; ++i)
        facts.inputNames << QStringLiteral("Input %1").arg(i + 1);
    for (int z = 0; z < facts.mixes; ++z)
        facts.zoneNames << QStringLiteral("Zone %1").arg(z + 1);
    for (int g = 0; g < cUnitSceneSafesOrRecallFilter::kGroups; ++g)
        facts.groupNames << QStringLiteral("Group %1").arg(g + 1);
    if (allAreas) {
        // The front panel comes with the 32-channel model's type; the counts stay the ZRX-64's.
        facts.unitType = nZRXUnitType::ZRX_32_TOVEMARK;
        facts.frontPanelButtons = 8;
    }
    return facts;
}

struct sBench {
    QQuickWindow* Window = nullptr;
    QQuickItem* Scope = nullptr;
    QObject Page;
    std::atomic<bool> Swapped{false};
    std::map<std::string, std::vector<double>> Figures;

    void WatchFrames()
    {
        QObject::connect(Window, &QQuickWindow::frameSwapped, Window, [this] { Swapped = true; }, Qt::DirectConnection);
    }
    // Runs the step as an event handler would, then to the first frame after; the time in ms.
    double ToFrame(std::function<void()> const& step)
    {
        qint64 const start = MonotonicNs();
        Swapped = false;
        nBench::AsHandler(step);
        Window->update();
        WaitFor([this] { return Swapped.load(); }, 60000);
        return Ms(MonotonicNs() - start);
    }
    void Add(char const* key, double ms) { Figures[key].push_back(ms); }

    cCombinedSafesFiltersBackend* Open(bool allAreas, char const* createKey, char const* openKey)
    {
        nRecallScope::sUnitFacts const facts = Facts(allAreas);
        cUnitSceneSafesOrRecallFilter const block;
        cCombinedSafesFiltersBackend* set = nullptr;
        double create = 0;
        double const open = ToFrame([&] {
            qint64 const start = MonotonicNs();
            set = nRecallScope::CreateGridSet(facts, block, &Page);
            create = Ms(MonotonicNs() - start);
            Scope->setProperty("combinedSafesFilters", QVariant::fromValue<QObject*>(set));
        });
        Add(createKey, create);
        Add(openKey, open);
        return set;
    }
    void Close(cCombinedSafesFiltersBackend* set)
    {
        ToFrame([&] { Scope->setProperty("combinedSafesFilters", QVariant::fromValue<QObject*>(nullptr)); });
        delete set;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

int main(int argc, char** argv)
{
    int const runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    nBench::PrepareProgram();
    int qtArgc = 1;
    char name[] = "bench_recall_scope";
    char* qtArgv[] = {name, nullptr};
    QApplication app(qtArgc, qtArgv);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    cApplicationCore core(app, false);
    // The core's shutdown deletes the engine.
    auto* engine = new QQmlEngine;
    PrepareQmlEngine(*engine, *core.SystemManager());
    QQmlComponent component(engine);
    component.setData(PAGE, QUrl(QStringLiteral("qrc:/bench/RecallScopePage.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    auto b = std::make_unique<sBench>();
    b->Window = window.get();
    b->Scope = b->Window ? b->Window->property("scope").value<QQuickItem*>() : nullptr;
    if (!b->Scope) {
        std::fprintf(stderr, "no recall-scope view: %s\n", qPrintable(component.errorString()));
        core.Shutdown(engine);
        return 1;
    }
    b->WatchFrames();
    b->ToFrame([] {});

    for (int run = 0; run < runs; ++run) {
        b->Close(b->Open(true, "create_all15", "open_all15"));
        cCombinedSafesFiltersBackend* set = b->Open(false, "create_zrx64", "open_zrx64");
        b->ToFrame([&] { b->Scope->setProperty("currentIndex", 1); });   // "Input Mixing"
        cSafesFilterBackend* grid = set->Grid(QLatin1String(nRecallScope::INPUT_MIXING));
        for (int i = 0; i < 5; ++i) {
            b->Add("frame", b->ToFrame([] {}));
            b->Add("click", b->ToFrame([&] {
                qint64 const start = MonotonicNs();
                grid->rootCell()->clicked();
                b->Add("click_call", Ms(MonotonicNs() - start));
            }));
            b->Add("leaf_click", b->ToFrame([&] { grid->CellAt(1, 2)->clicked(); }));
        }
        b->Add("expand", b->ToFrame([&] {
            for (int x = 1; x < grid->XCount(); ++x)
                if (!grid->XNode(x)->isLeaf() && !grid->XNode(x)->childrenVisible())
                    grid->XNode(x)->clicked();
            for (int y = 1; y < grid->YCount(); ++y)
                if (!grid->YNode(y)->isLeaf() && !grid->YNode(y)->childrenVisible())
                    grid->YNode(y)->clicked();
        }));
        b->Add("expanded_click", b->ToFrame([&] { grid->rootCell()->clicked(); }));
        b->ToFrame([&] { b->Scope->setProperty("currentIndex", 0); });
        b->Close(set);
    }

    if (argc > 2) {
        nRecallScope::sUnitFacts const facts = Facts(false);
        cUnitSceneSafesOrRecallFilter block;
        block.mInputs[2].mFlags[sInputSceneSafeRecallFilter::LEVEL] = false;
        block.mInputs[5].mFlags[sInputSceneSafeRecallFilter::ON_IN_ZONE + 1] = false;
        cCombinedSafesFiltersBackend* set = nRecallScope::CreateGridSet(facts, block, &b->Page);
        b->ToFrame([&] {
            b->Scope->setProperty("combinedSafesFilters", QVariant::fromValue<QObject*>(set));
            b->Scope->setProperty("currentIndex", 1);
        });
        cSafesFilterBackend* grid = set->Grid(QLatin1String(nRecallScope::INPUT_MIXING));
        b->ToFrame([&] {
            grid->toggleOpenY(1);   // Inputs 1-8
            grid->toggleOpenX(4);   // All Ons
            grid->toggleOpenX(5);   // Ons Zones 1-8
        });
        QImage const picture = b->Window->grabWindow();
        if (!picture.save(QString::fromLocal8Bit(argv[2])))
            std::fprintf(stderr, "no picture saved (%dx%d)\n", picture.width(), picture.height());
        b->Close(set);
    }

    std::printf("recall-scope grids, ZRX-64, %d runs (%s)\n", runs, qPrintable(QGuiApplication::platformName()));
    for (char const* key : {"create_zrx64", "open_zrx64", "create_all15", "open_all15", "frame", "click", "click_call", "leaf_click",
                            "expand", "expanded_click"})
        nBench::Row(key, b->Figures[key], "%8.2f ms");
    std::printf("peak memory %ld kB\n", nBench::VmKb("VmHWM:"));
    window.reset();
    b.reset();
    core.Shutdown(engine);
    return 0;
}
