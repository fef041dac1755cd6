// The custom-controller configuration server of an offline ZRX-64 in a program of its own (the
// offline_unit helper on 127.0.0.1, which also serves a bare frame server on another port),
// reached over loopback by a raw protocol client here, as an outside editor reaches it:
//  - a 2 MiB configuration downloaded whole (257, 66 parts of 32,000 bytes) and uploaded
//    whole (258, the parts back to back until the status), each against the same bytes in the
//    same frames through a bare QTcpSocket pair between the same two programs (a download
//    against the frames echoed back, which carries them both ways; an upload against the
//    frames taken and dropped, closed by one echoed request);
//  - the unit program's peak and current resident memory before and after the transfers: the
//    server streams the file in parts and never holds it whole;
//  - one salted login check (263) with all 32 profiles active and the last one matching, so
//    that every profile is hashed on the unit's message-poll thread, against the salt request
//    (260) before it, which hashes nothing; and the check's 128 Keccak-512 hashes made here.
// Prints medians and ranges over the rounds. Run it in the private namespace:
//   scripts/netns-run.sh build/<dir>/bench/bench_custom_controller [rounds] [checks]
#include "bench/BenchSupport.h"
#include "tests/fixtures/CustomControllerProtocolClient.h"
#include "tests/fixtures/TempHome.h"

#include "Common/Encryption.h"
#include "Common/FileLocations.h"
#include "Common/UserProfile.h"
#include "TWNet/QT/LostComms.h"
#include "UnitFirmware/Core/Services/UserProfileManager.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpSocket>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

using cClient = cCustomControllerProtocolClient;

constexpr quint16 kBarePort = 51402;
constexpr UWORD kEchoedMethod = 257;   // any request (below the parameters) comes back
constexpr int kDocumentSize = 2 * 1024 * 1024;
constexpr int kProfiles = cUserProfileManager::NUMBER_OF_PROFILES;

// A figure of another process's /proc status in kB; -1 when unread.
long ProcessVmKb(qint64 pid, char const* key)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray const& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}

unsigned int CodeOf(QByteArray const& password)
{
    UBYTE block[16];
    memset(block, ' ', sizeof block);
    memcpy(block, password.constData(), size_t(std::min(password.size(), 16)));
    return cEncryption::EncryptPassword(block);
}

// Every profile active; profile i > 0 "User <i+1>" with the password "pw<i>".
void WriteProfiles()
{
    QDir().mkpath(cFileLocations::UserProfilesDirectory());
    for (int i = 1; i < kProfiles; ++i) {
        cUserProfile p(QStringLiteral("User %1").arg(i + 1), QString(), CodeOf("pw" + QByteArray::number(i)), {true}, true);
        if (!cUserProfileManager::WriteUserProfile(cUserProfileManager::GetUserProfileFilePath(i), p)) {
            std::fprintf(stderr, "cannot write profile %d\n", i);
            std::exit(1);
        }
    }
}

QByteArray Document()
{
    QByteArray doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CustomControllerConfig>\n";
    QByteArray const line = "<Resource id=\"7\" data=\"" + QByteArray(100, 'r') + "\"/>\n";
    QByteArray const tail = "</CustomControllerConfig>\n";
    while (doc.size() + line.size() + tail.size() <= kDocumentSize)
        doc += line;
    doc += QByteArray(kDocumentSize - doc.size() - tail.size(), '\n');
    return doc + tail;
}

class cBarePair
{
public:
    cBarePair() { nBench::ConnectBare(mSocket, kBarePort); }
    // The document's parts as requests, echoed back whole.
    double EchoMs(QVector<QByteArray> const& parts)
    {
        QByteArray all;
        for (auto const& p : parts)
            all += nBench::BareFrame(kEchoedMethod, p);
        qint64 const start = nBench::MonotonicNs();
        mSocket.write(all);
        Read(all.size());
        return nBench::Ms(nBench::MonotonicNs() - start);
    }
    // The document's parts as values the server takes and drops, then one echoed request.
    double SendMs(QVector<QByteArray> const& parts)
    {
        QByteArray all;
        for (auto const& p : parts)
            all += nBench::BareFrame(PARAMETER_BASE, p);
        QByteArray const closing = nBench::BareFrame(kEchoedMethod, QByteArray(4, '\0'));
        all += closing;
        qint64 const start = nBench::MonotonicNs();
        mSocket.write(all);
        Read(closing.size());
        return nBench::Ms(nBench::MonotonicNs() - start);
    }

private:
    void Read(qint64 bytes)
    {
        qint64 got = 0;
        while (got < bytes) {
            if (!mSocket.bytesAvailable() && !mSocket.waitForReadyRead(30000)) {
                std::fprintf(stderr, "bare reply lost\n");
                std::exit(1);
            }
            got += mSocket.readAll().size();
        }
    }
    QTcpSocket mSocket;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int const rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    int const checks = argc > 2 ? std::atoi(argv[2]) : 200;

    // The unit's home: its profiles and its 2 MiB configuration file.
    cTempHome::Path();
    cFileLocations::ConfigureForUnitType(nZRXUnitType::ZRX_64_BRINDLET);
    WriteProfiles();
    QByteArray const document = Document();
    {
        QString const path = cFileLocations::CustomControllerConfigPath();
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(document) != document.size()) {
            std::fprintf(stderr, "cannot write the configuration file\n");
            return 1;
        }
    }

    cLostCommsSenderWorker::SetRealTimePriority(1000);   // no real-time thread in a benchmark
    nBench::cLoopbackNet net;
    nBench::cActionTicks ticks;
    {
        nBench::cHelperProgram unit("offline_unit", {"1", "--bare", QString::number(kBarePort)}, 30000);
        qint64 const pid = unit.ProcessId();
        // The message-poll thread delivers to the client; this thread only looks, without
        // sleeping, so that a round trip is timed to the microsecond.
        cClient::tWait const wait = [](std::function<bool()> const& done, int ms) {
            qint64 const limit = nBench::MonotonicNs() + qint64(ms) * 1000000;
            while (!done()) {
                if (nBench::MonotonicNs() > limit)
                    return false;
                QThread::yieldCurrentThread();
            }
            return true;
        };
        std::unique_ptr<cClient> client;
        {
            cSyscallMessagesPollLocker lock;
            client = std::make_unique<cClient>("Bench CC Client", wait);
        }
        if (!client->FindServer() || client->Login("Admin", QByteArray::number(cUserProfile::DefaultPasswordCode())) != M_REPLY_OK) {
            std::fprintf(stderr, "the unit's configuration server was not found or refused the login\n");
            return 1;
        }
        QVector<QByteArray> const parts = cClient::UploadParts(document);
        auto download = [&] {
            client->ClearReceived();
            cClient::sDownload const d = client->Download();
            if (!d.complete || d.Document() != document) {
                std::fprintf(stderr, "download incomplete or changed (%d parts)\n", d.parts.size());
                std::exit(1);
            }
        };
        // The upload's times to its first and last confirmed part and to its status, in ms.
        auto upload = [&](double* firstPart, double* lastPart) {
            client->ClearReceived();
            qint64 const start = nBench::MonotonicNs();
            cClient::sUpload const u = client->Upload(document);
            double const total = nBench::Ms(nBench::MonotonicNs() - start);
            if (u.status != CustomController::STATUS_OK || u.progress.size() != parts.size()) {
                std::fprintf(stderr, "upload status %d after %d parts\n", u.status, u.progress.size());
                std::exit(1);
            }
            QVector<cClient::sMessage> const seen = client->Since(0);
            std::vector<qint64> at;
            for (auto const& m : seen)
                if (m.method == CustomController::M_UPLOAD_PROGRESS)
                    at.push_back(m.receivedNs);
            if (firstPart)
                *firstPart = nBench::Ms(at.front() - start);
            if (lastPart)
                *lastPart = nBench::Ms(at.back() - start);
            return total;
        };

        // Memory first, before any bare traffic: the unit program's peak after one download and
        // one upload, after a second pair, and then after the bare echo of the same bytes.
        cBarePair bare;
        long const hwmStart = ProcessVmKb(pid, "VmHWM:");
        download();
        long const hwmDown1 = ProcessVmKb(pid, "VmHWM:");
        upload(nullptr, nullptr);
        long const hwmUp1 = ProcessVmKb(pid, "VmHWM:");
        download();
        upload(nullptr, nullptr);
        long const hwmPair2 = ProcessVmKb(pid, "VmHWM:");
        bare.EchoMs(parts);
        long const hwmBare = ProcessVmKb(pid, "VmHWM:");

        // Then the figures, the unit's and the bare pair's in turn.
        std::vector<double> down, up, upFirst, upLast, echo, send;
        for (int r = 0; r < rounds; ++r) {
            echo.push_back(bare.EchoMs(parts));
            qint64 const start = nBench::MonotonicNs();
            download();
            down.push_back(nBench::Ms(nBench::MonotonicNs() - start));
            send.push_back(bare.SendMs(parts));
            double first = 0, last = 0;
            up.push_back(upload(&first, &last));
            upFirst.push_back(first);
            upLast.push_back(last);
        }
        long const hwmEnd = ProcessVmKb(pid, "VmHWM:");
        long const rssEnd = ProcessVmKb(pid, "VmRSS:");

        // The login check with every profile hashed: the last profile's credentials.
        QByteArray const lastUser = "User " + QByteArray::number(kProfiles);
        QByteArray const lastPassword = QByteArray::number(CodeOf("pw" + QByteArray::number(kProfiles - 1)));
        std::vector<double> saltUs, checkUs, localUs;
        for (int i = 0; i < checks; ++i) {
            client->ClearReceived();
            qint64 const t0 = nBench::MonotonicNs();
            QByteArray const salt = client->Salt();
            qint64 const t1 = nBench::MonotonicNs();
            QByteArray const credentials = cClient::Credentials(lastUser, lastPassword, salt);
            qint64 const t2 = nBench::MonotonicNs();
            UWORD const answer = client->Request(CustomController::M_AUTHENTICATE_PART2, credentials).method;
            qint64 const t3 = nBench::MonotonicNs();
            if (salt.isEmpty() || answer != M_REPLY_OK) {
                std::fprintf(stderr, "check %d refused\n", i);
                return 1;
            }
            saltUs.push_back(double(t1 - t0) / 1e3);
            checkUs.push_back(double(t3 - t2) / 1e3);
        }
        // The hashing of one such check, here: per profile the name and the password, each
        // hashed and then salted and hashed.
        QByteArray const salt(64, 's');
        for (int i = 0; i < checks; ++i) {
            qint64 const t0 = nBench::MonotonicNs();
            volatile int sink = 0;
            for (int p = 0; p < kProfiles; ++p) {
                sink += cClient::SaltHash(cClient::Hash("User " + QByteArray::number(p + 1)), salt).at(0);
                sink += cClient::SaltHash(cClient::Hash(QByteArray::number(3000000000u + unsigned(p))), salt).at(0);
            }
            localUs.push_back(double(nBench::MonotonicNs() - t0) / 1e3);
        }

        std::vector<double> downRatio, upRatio, checkCost;
        for (size_t r = 0; r < down.size(); ++r) {
            downRatio.push_back(down[r] / echo[r]);
            upRatio.push_back(up[r] / send[r]);
        }
        for (size_t i = 0; i < checkUs.size(); ++i)
            checkCost.push_back(checkUs[i] - saltUs[i]);

        std::printf("%d rounds of a %d-byte configuration (%d parts), %d login checks with %d active profiles\n",
                    rounds, kDocumentSize, parts.size(), checks, kProfiles);
        nBench::Row("bare 2 MiB echo (both ways) ms", echo, "%.1f", 40);
        nBench::Row("unit download (257) ms", down, "%.1f", 40);
        nBench::Row("download / bare echo", downRatio, "%.2f", 40);
        nBench::Row("bare 2 MiB send ms", send, "%.1f", 40);
        nBench::Row("unit upload (258) ms", up, "%.1f", 40);
        nBench::Row("  of it to the first part's 261 ms", upFirst, "%.1f", 40);
        nBench::Row("  of it to the last part's 261 ms", upLast, "%.1f", 40);
        nBench::Row("upload / bare send", upRatio, "%.2f", 40);
        std::printf("unit program peak resident (VmHWM), kB: %ld at start; %+ld after a download, %+ld after an "
                    "upload, %+ld after a second pair; %+ld after the bare echo; %ld at the end (resident %ld)\n",
                    hwmStart, hwmDown1 - hwmStart, hwmUp1 - hwmDown1, hwmPair2 - hwmUp1, hwmBare - hwmPair2, hwmEnd,
                    rssEnd);
        nBench::Row("salt request (260) round trip us", saltUs, "%.0f", 40);
        nBench::Row("login check (263) round trip us", checkUs, "%.0f", 40);
        nBench::Row("check minus salt round trip us", checkCost, "%.0f", 40);
        nBench::Row("its 128 Keccak-512 hashes here us", localUs, "%.0f", 40);
        {
            cSyscallMessagesPollLocker lock;
            client.reset();
        }
        net.Disconnect("127.0.0.1");
    }
    return 0;
}
