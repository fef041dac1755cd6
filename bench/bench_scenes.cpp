// This program as the application and an offline ZRX-64 in a program of its own (the
// offline_unit helper on 127.0.0.1), and three figures of its scene manager:
//  - store of a whole scene (method 258): from the request to the unit's answer, and the
//    bytes of the scene file the unit wrote;
//  - recall of that scene through parameter 0x1000 (a recall filter that keeps nothing out):
//    from the request to the announcement that the recall is complete;
//  - the 500 scene headers (method 260) read one at a time, each asked once the one before
//    has been answered.
// Prints medians and ranges over the rounds. Run it in the private namespace with a temporary
// home (the unit writes its scenes below it):
//   HOME=$(mktemp -d) scripts/netns-run.sh build/<dir>/bench/bench_scenes [rounds]
#include "bench/BenchSupport.h"
#include "Common/FileLocations.h"
#include "Common/Scene.h"
#include "TWNet/Core/ActionTick.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/QT/LostComms.h"
#include "UnitFirmware/Core/Services/SceneManager.h"
#include "UnitFirmware/Core/Services/UnitSceneStorageManager.h"
#include "tests/fixtures/RecordingNetObject.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

constexpr UWORD kRecallComplete = PARAMETER_BASE + 1;   // the probe's parameter linked to 0x1003

QByteArray Word(UWORD w) { return QByteArray(1, char(w >> 8)) + QByteArray(1, char(w & 0xFF)); }

class cSceneClient
{
public:
    cSceneClient()
    {
        {
            cSyscallMessagesPollLocker lock;
            mProbe = std::make_unique<cRecordingNetObject>("Bench Scene Probe", 2);
            mProbe->mRecord = false;
            mProbe->mObserver = [this](sRecordedMessage const& m) {
                if (m.method == M_REPLY_OK && mManager.load() == INVALID_HANDLE && m.data.size() == 2) {
                    mConnection = m.connectionId;
                    mManager = UWORD((UBYTE(m.data[0]) << 8) | UBYTE(m.data[1]));
                }
                if (m.method == M_REPLY_OK || m.method == M_REPLY_FAIL)
                    ++(m.method == M_REPLY_OK ? mAnswers : mRefusals);
                else if (m.method == kRecallComplete)
                    ++mRecalls;
            };
            QByteArray name("127.0.0.1/Unit Scene Manager");
            name.append('\0');
            mProbe->Send(LOCAL_CONNECTION_ID, REGISTRY_HANDLE, M_REG_FIND_OBJECT, name);
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand("127.0.0.1/Unit Scene Manager",
                                         PARAMETER_BASE + cSceneManager::RECALL_COMPLETE_PARAMETER,
                                         "Bench Scene Probe", kRecallComplete, false),
                false);
        }
        if (!nBench::WaitFor([this] { return mManager.load() != INVALID_HANDLE && !gSystemBuilder->IsBusy(); },
                             60000)) {
            std::fprintf(stderr, "the unit's scene manager was not found or not linked\n");
            std::exit(1);
        }
    }
    ~cSceneClient()
    {
        cSyscallMessagesPollLocker lock;
        mProbe->mObserver = nullptr;
        mProbe.reset();
    }
    void Send(UWORD method, QByteArray const& data)
    {
        cSyscallMessagesPollLocker lock;
        mProbe->Send(mConnection, mManager, method, data);
    }
    // Sends and waits for the answer; the time it took in ms.
    double Ask(UWORD method, QByteArray const& data)
    {
        long const before = mAnswers.load() + mRefusals.load();
        qint64 const start = nBench::MonotonicNs();
        Send(method, data);
        WaitAbove([this] { return mAnswers.load() + mRefusals.load(); }, before);
        if (mRefusals.load() != 0) {
            std::fprintf(stderr, "the unit refused method %d\n", method);
            std::exit(1);
        }
        return nBench::Ms(nBench::MonotonicNs() - start);
    }
    double Recall(UWORD scene)
    {
        long const before = mRecalls.load();
        qint64 const start = nBench::MonotonicNs();
        Send(PARAMETER_BASE + cSceneManager::RECALL_PARAMETER, Word(scene));
        WaitAbove([this] { return mRecalls.load(); }, before);
        return nBench::Ms(nBench::MonotonicNs() - start);
    }

private:
    // The wait runs the event loop (the connection's socket is read there) without ever
    // sleeping in it, so that no wake-up interval is counted in the figures.
    template <class tCount>
    static void WaitAbove(tCount const& count, long value)
    {
        qint64 const limit = nBench::MonotonicNs() + 60000000000LL;
        while (count() <= value) {
            if (nBench::MonotonicNs() > limit) {
                std::fprintf(stderr, "the unit's answer did not come\n");
                std::exit(1);
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }

    std::unique_ptr<cRecordingNetObject> mProbe;
    std::atomic<UWORD> mConnection{INVALID_CONNECTION_ID};
    std::atomic<UWORD> mManager{INVALID_HANDLE};
    std::atomic<long> mAnswers{0};
    std::atomic<long> mRefusals{0};
    std::atomic<long> mRecalls{0};
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int const rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    cFileLocations::ConfigureForUnitType(nZRXUnitType::ZRX_64_BRINDLET);

    cLostCommsSenderWorker::SetRealTimePriority(1000);   // no real-time thread in a benchmark
    nBench::cLoopbackNet net;
    cActionTickDriver* tick;
    {
        cSyscallMessagesPollLocker lock;
        tick = new cActionTickDriver(nullptr);
    }
    tick->StartTimer();
    SyscallSetStartTicks(true);
    {
        nBench::cHelperProgram unit("offline_unit", {"1"}, 30000);
        cSceneClient client;
        std::vector<double> storeMs, recallMs, headersMs, headerMs, fileBytes;
        for (int r = 0; r < rounds; ++r) {
            UWORD const scene = UWORD(r % 10);
            client.Send(cSceneManager::SET_RECALL_FILTERS,
                        Word(scene) + QByteArray(cUnitSceneSafesOrRecallFilter::kMessageLength, '\0'));
            storeMs.push_back(client.Ask(cSceneManager::STORE_SCENE, Word(scene)));
            fileBytes.push_back(double(QFileInfo(cUnitSceneStorageManager::SceneFilePath(scene)).size()));
            recallMs.push_back(client.Recall(scene));
            std::vector<double> each;
            qint64 const start = nBench::MonotonicNs();
            for (UWORD n = 0; n < NUMBER_OF_USER_SCENES; ++n)
                each.push_back(client.Ask(cSceneManager::GET_SCENE_HEADER, Word(n)));
            headersMs.push_back(nBench::Ms(nBench::MonotonicNs() - start));
            headerMs.push_back(nBench::Median(each));
        }
        std::printf("%d rounds against an offline ZRX-64\n", rounds);
        nBench::Row("whole-scene store ms", storeMs, "%.1f");
        nBench::Row("scene file bytes", fileBytes, "%.0f");
        nBench::Row("recall to its completion ms", recallMs, "%.1f");
        nBench::Row("500 headers one at a time ms", headersMs, "%.1f");
        nBench::Row("one header ms", headerMs, "%.3f");
        net.Disconnect("127.0.0.1");
    }
    SyscallSetStartTicks(false);
    delete tick;
    return 0;
}
