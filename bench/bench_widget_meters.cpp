// A window of 64 level meters updated at 50 Hz on the offscreen platform: CPU time per update
// (new levels for every meter, then the repaints they cause) and the regions repainted, with
// the meters repainting only the strips that changed, beside a reference in the same run that
// repaints every meter's whole bar on each update. The two alternate in blocks so that both
// see the same machine.
#include "QtGUIComponents/GuiSingletons.h"
#include "QtGUIComponents/Widgets/Meters/MeterWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kMeters = 64;
constexpr int kBlocks = 6;
constexpr int kUpdatesPerBlock = 50; // one second at 50 Hz
constexpr int kPeriodMs = 20;

qint64 CpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Counts the paint events of the bars and the pixels they cover.
class cPaintCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++mRegions;
            for (QRect const& r : static_cast<QPaintEvent*>(e)->region())
                mPixels += qint64(r.width()) * r.height();
        }
        return false;
    }
    qint64 mRegions = 0;
    qint64 mPixels = 0;
};

struct sFigures
{
    std::vector<double> mCpuUs;
    qint64 mRegions = 0;
    qint64 mPixels = 0;
    int mUpdates = 0;
};

// A level that moves as programme material does: a slow swell with a faster ripple, different
// for every meter; a fall of a few pixels per update, now and then a jump.
short LevelAt(int meter, int tick)
{
    double const t = tick * 0.02;
    double const db = -30.0 + 18.0 * std::sin(t * 0.7 + meter * 0.37) + 6.0 * std::sin(t * 5.3 + meter * 1.1);
    return static_cast<short>(std::max(-60.0, std::min(0.0, db)) * 256.0);
}

void Report(char const* name, sFigures f)
{
    std::sort(f.mCpuUs.begin(), f.mCpuUs.end());
    double const median = f.mCpuUs[f.mCpuUs.size() / 2];
    std::printf("%-28s CPU per update (us): min %8.1f  median %8.1f  max %8.1f   repainted regions per update %6.1f, "
                "pixels per update %8.0f\n",
                name, f.mCpuUs.front(), median, f.mCpuUs.back(), double(f.mRegions) / f.mUpdates,
                double(f.mPixels) / f.mUpdates);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtGUIComponents::CreateGuiSingletons();

    QWidget window;
    auto* grid = new QGridLayout(&window);
    grid->setSpacing(2);
    std::vector<cMeterWidget*> meters;
    cPaintCounter counter;
    for (int i = 0; i < kMeters; ++i) {
        auto* m = new cMeterWidget(&window);
        m->setFixedSize(12, 125);
        grid->addWidget(m, i / 16, i % 16);
        m->Init(-15360, 0, cMeterWidget::METER_STYLE_DEFAULT, nullptr, 0);
        m->SetConnected(true);
        m->GetBasicMeter()->installEventFilter(&counter);
        meters.push_back(m);
    }
    window.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200)
        app.processEvents(QEventLoop::AllEvents, 10);

    sFigures strips, whole;
    int tick = 0;
    for (int block = 0; block < 2 * kBlocks; ++block) {
        bool const reference = block % 2 == 1;
        sFigures& figures = reference ? whole : strips;
        QElapsedTimer clock;
        clock.start();
        for (int u = 0; u < kUpdatesPerBlock; ++u, ++tick) {
            // Wait for the next 50 Hz slot, handling events meanwhile.
            qint64 const due = qint64(u + 1) * kPeriodMs;
            while (clock.elapsed() < due)
                app.processEvents(QEventLoop::AllEvents, int(std::max<qint64>(1, due - clock.elapsed())));
            qint64 const regions = counter.mRegions;
            qint64 const pixels = counter.mPixels;
            qint64 const start = CpuNs();
            for (int i = 0; i < kMeters; ++i) {
                short const level = LevelAt(i, tick);
                meters[size_t(i)]->NewMeterValueLog(level, static_cast<short>(level + 768));
                if (reference)
                    meters[size_t(i)]->GetBasicMeter()->update();
            }
            // The repaints the update caused (queued strip requests, then the paint).
            app.sendPostedEvents();
            app.processEvents();
            figures.mCpuUs.push_back(double(CpuNs() - start) / 1000.0);
            figures.mRegions += counter.mRegions - regions;
            figures.mPixels += counter.mPixels - pixels;
            ++figures.mUpdates;
        }
    }
    std::printf("%d meters of 12 x 125 (bar 10 x 123), style 0, updated at 50 Hz, %d updates each, alternating "
                "blocks of %d\n",
                kMeters, strips.mUpdates, kUpdatesPerBlock);
    Report("changed strips only", strips);
    Report("reference: every whole bar", whole);
    return 0;
}
