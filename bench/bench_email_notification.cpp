// One notification mail with a 1,000-entry log, as the unit's e-mail manager makes it: the two
// copied log generations read back, the body composed (the prompting entries and the newest
// 1,000 log entries), and the MIME text the SMTP client sends after DATA. Counters: the
// body's and the mail text's bytes.
#include "Common/EventLogEntry.h"
#include "Mail/EmailAddress.h"
#include "Mail/MimeMessage.h"
#include "Mail/MimeText.h"
#include "UnitFirmware/Core/Services/EmailNotificationManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>

namespace {

sTraceEvent Entry(int n, int level)
{
    sTraceEvent e;
    e.time = QDateTime(QDate(2025, 6, 1), QTime(8, 0)).addSecs(n);
    e.SetText(QByteArray("Zone ") + QByteArray::number(n % 52 + 1) +
              " limiter engaged for longer than the hold time; output level reduced by 6 dB");
    e.level = EventLogger::eEventLogLevel(level);
    e.param1 = -1;
    return e;
}

// The export folder as the event logger leaves it: 600 entries in the previous generation and
// 500 in the current one (1,100 in all, so the mail is cut to the newest 1,000).
struct sExportedLogs {
    QTemporaryDir dir;
    QString previous = dir.filePath("UnitEventLog.log.1");
    QString current = dir.filePath("UnitEventLog.log");
    sExportedLogs()
    {
        Write(previous, 1, 600);
        Write(current, 601, 1100);
    }
    static void Write(QString const& path, int first, int last)
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Text);
        QTextStream out(&file);
        out.setCodec("UTF-8");
        for (int n = first; n <= last; ++n)
            out << Entry(n, n % 5);
    }
};

// What the manager reads back from the export folder, oldest first.
QVector<sTraceEvent> ReadBack(sExportedLogs const& logs)
{
    QVector<sTraceEvent> log;
    cEmailNotificationManager::ReadLogFile(logs.previous, log);
    cEmailNotificationManager::ReadLogFile(logs.current, log);
    return log;
}

QVector<sTraceEvent> Prompting()
{
    QVector<sTraceEvent> events;
    for (int n = 0; n < 20; ++n)
        events << Entry(2000 + n, 2);
    return events;
}

void BM_ReadAndComposeBody(benchmark::State& state)
{
    sExportedLogs logs;
    QVector<sTraceEvent> const prompting = Prompting();
    qint64 bytes = 0;
    for (auto _ : state) {
        QString const body = cEmailNotificationManager::NotificationBody(prompting, ReadBack(logs));
        bytes = body.toUtf8().size();
        benchmark::DoNotOptimize(body);
    }
    state.counters["body_bytes"] = double(bytes);
}
BENCHMARK(BM_ReadAndComposeBody)->Unit(benchmark::kMillisecond);

void BM_ComposeBodyOnly(benchmark::State& state)
{
    sExportedLogs logs;
    QVector<sTraceEvent> const log = ReadBack(logs);
    QVector<sTraceEvent> const prompting = Prompting();
    for (auto _ : state)
        benchmark::DoNotOptimize(cEmailNotificationManager::NotificationBody(prompting, log));
}
BENCHMARK(BM_ComposeBodyOnly)->Unit(benchmark::kMillisecond);

void BM_MailText(benchmark::State& state)
{
    sExportedLogs logs;
    QString const body = cEmailNotificationManager::NotificationBody(Prompting(), ReadBack(logs));
    qint64 bytes = 0;
    for (auto _ : state) {
        // The part and the receiver outlive the message, which owns its sender.
        MimeText text(body);
        EmailAddress receiver(QStringLiteral("ops@example.test"), QStringLiteral("Operations"));
        MimeMessage message;
        message.setSender(new EmailAddress(QStringLiteral("unit@example.test"), QStringLiteral("ZRX-64 Hall A")));
        message.addTo(&receiver);
        message.setSubject(QStringLiteral("ZRX Event Notification from ZRX-64 Hall A"));
        message.addPart(&text);
        QString const mail = message.toString();
        bytes = mail.toUtf8().size();
        benchmark::DoNotOptimize(mail);
    }
    state.counters["mail_bytes"] = double(bytes);
}
BENCHMARK(BM_MailText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
