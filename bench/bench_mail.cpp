// One notification mail as the unit sends it: the prompting entries and a 1,000-entry log
// (the most a mail carries) in a plain-text part, rendered and turned into the text that
// goes after DATA (CR LF line ends, dot-stuffing). Time per mail, and its bytes.
//
//   bench_mail [benchmark options]
#include "Mail/MimeMessage.h"
#include "Mail/MimeText.h"
#include "Mail/SmtpClient.h"

#include <QDateTime>
#include <benchmark/benchmark.h>

namespace {

// Log lines shaped like the manager's: time, level label, text.
QString LogBody(int entries)
{
    QString body = QStringLiteral("Email prompted by:\n");
    QDateTime t(QDate(2026, 3, 14), QTime(9, 26, 53));
    body += t.toString("dd/MM/yyyy hh:mm:ss ") + " (ERROR)       :Input channel 12 clipped\n\n\n";
    body += QStringLiteral("Logs (Limited to last 1000 events):\n");
    for (int i = 0; i < entries; ++i) {
        body += t.addSecs(-i * 37).toString("dd/MM/yyyy hh:mm:ss ");
        body += (i % 3 == 0) ? " (ERROR)       :" : " (HISTORY)     :";
        body += QStringLiteral("Scene %1 recalled from front panel, zone %2 gain changed to -%3.5 dB\n")
                    .arg(i % 500 + 1)
                    .arg(i % 16 + 1)
                    .arg(i % 40);
    }
    return body + "\n\n";
}

void BM_ComposeLogMail(benchmark::State& state)
{
    QString const body = LogBody(static_cast<int>(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        MimeMessage message(true);
        message.setSender(new EmailAddress("unit@example.test", "Unit One"));
        message.addRecipient(new EmailAddress("ops@example.test", "Operator"));
        message.setSubject("ZRX Event Notification from Unit One");
        MimeText text(body);
        message.addPart(&text);
        QByteArray const sent = SmtpClient::dataText(message.toString());
        bytes = sent.size();
        benchmark::DoNotOptimize(sent.constData());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ComposeLogMail)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
