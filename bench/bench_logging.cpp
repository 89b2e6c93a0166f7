// Masking the secrets out of log lines: the time to mask a line when the run has held 256
// secrets, as a ratio to the same lines with the 3 a short run holds (a token, its session
// id, a password digest); the two take turns, best of several rounds each, wall time per
// line. Then what keeping one more secret costs with 256 held, and the longest a line waits
// to be masked on another thread while secrets are being kept.
// "bench_logging <secrets>" holds that many instead of 256.

#include "BenchSupport.h"

#include "foundation/logging/SecretMasker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

namespace {

constexpr int kRounds = 7;
constexpr int kLines = 2000;
constexpr int kKeptDuringWatch = 32;

QString randomToken(QRandomGenerator &random, int length)
{
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.");
    QString token;
    for (int i = 0; i < length; ++i)
        token += alphabet.at(int(random.bounded(alphabet.size())));
    return token;
}

QString randomDigest(QRandomGenerator &random)
{
    QString digest;
    for (int i = 0; i < 32; ++i)
        digest += QChar(u"0123456789abcdef"[random.bounded(16)]);
    return digest;
}

// The lines of a sync and a login as the client logs them: addresses with queries, JSON
// bodies, encoded values, and now and then one of the secrets in some form.
QStringList logLines(QRandomGenerator &random, const QStringList &secrets)
{
    QStringList lines;
    for (int i = 0; i < kLines; ++i) {
        const QString secret = secrets.at(int(random.bounded(secrets.size())));
        const QString other = randomToken(random, 24);
        switch (i % 6) {
        case 0:
            lines << QStringLiteral("record sync: page %1 of %2, %3 records queued, %4 running").arg(i).arg(i + 3).arg(i * 7).arg(i % 6);
            break;
        case 1:
            lines << QStringLiteral("GET https://cloud.example.com/api/device/DeviceCloudRecord/getFileList?pageSize=40&pageNum=%1&t=%2")
                         .arg(i)
                         .arg(other);
            break;
        case 2:
            lines << QStringLiteral(R"(reply {"code":0,"data":{"list":[{"id":"%1","dataName":"R%1","fileUrl":"https:\/\/files.example.com\/%2.pdf"}]}})")
                         .arg(i)
                         .arg(other);
            break;
        case 3:
            lines << QStringLiteral("record file sent again, closed before any reply \"https://files.example.com/files/%1/a?sig=%2\"")
                         .arg(i)
                         .arg(QString::fromLatin1(QUrl::toPercentEncoding(other + QStringLiteral("/+="))));
            break;
        case 4:
            lines << QStringLiteral("login reply {\"token\":\"%1\",\"user\":{\"name\":\"li\"}}").arg(i % 12 == 4 ? secret : other);
            break;
        default:
            lines << QStringLiteral("Authorization: Basic %1 cookie SESSION=%2")
                         .arg(QString::fromLatin1((QStringLiteral("li:") + other).toUtf8().toBase64()), i % 12 == 5 ? secret : other);
            break;
        }
    }
    return lines;
}

double maskAllMs(const SecretMasker &masker, const QStringList &lines, qsizetype *masked)
{
    QElapsedTimer clock;
    clock.start();
    qsizetype changed = 0;
    for (const QString &line : lines)
        changed += masker.masked(line).size() != line.size();
    *masked = changed;
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int held = argc > 1 ? std::max(4, atoi(argv[1])) : 256;
    QRandomGenerator random(76);

    // The few: a token, its session id and a password digest. The many: those and tokens and
    // digests of many logins and users.
    QStringList few{randomToken(random, 40), randomToken(random, 32), randomDigest(random)};
    QStringList many = few;
    while (many.size() < held)
        many << (many.size() % 3 == 0 ? randomDigest(random) : randomToken(random, 24 + int(random.bounded(40))));
    SecretMasker fewMasker;
    for (const QString &secret : std::as_const(few))
        fewMasker.keep(secret);
    SecretMasker manyMasker;
    for (const QString &secret : std::as_const(many))
        manyMasker.keep(secret);
    // The same lines for both: the secrets they hold are among the few.
    const QStringList lines = logLines(random, few);

    Bench::Timing fewTiming;
    Bench::Timing manyTiming;
    qsizetype fewMasked = 0;
    qsizetype manyMasked = 0;
    Bench::alternate(kRounds, {{&fewTiming, [&] { maskAllMs(fewMasker, lines, &fewMasked); }},
                               {&manyTiming, [&] { maskAllMs(manyMasker, lines, &manyMasked); }}});
    if (fewMasked == 0 || fewMasked != manyMasked) {
        std::fprintf(stderr, "bench_logging: %lld lines masked with the few secrets, %lld with the many\n",
                     static_cast<long long>(fewMasked), static_cast<long long>(manyMasked));
        return 2;
    }
    const double fewUs = fewTiming.wallMs * 1000.0 / lines.size();
    const double manyUs = manyTiming.wallMs * 1000.0 / lines.size();

    // Keeping one more secret with `held` kept, best of several.
    double keepMs = 1e300;
    for (int i = 0; i < kRounds; ++i) {
        const QString secret = randomToken(random, 40);
        QElapsedTimer clock;
        clock.start();
        manyMasker.keep(secret);
        keepMs = std::min(keepMs, clock.nsecsElapsed() / 1e6);
    }

    // The longest one line waits on another thread while secrets are kept, against the
    // longest it waits with nothing kept meanwhile.
    const auto longestWaitUs = [&](bool keeping) {
        std::atomic<bool> done{false};
        double longest = 0;
        std::thread logging([&] {
            qsizetype index = 0;
            while (!done.load()) {
                QElapsedTimer clock;
                clock.start();
                (void)manyMasker.masked(lines.at(index++ % lines.size()));
                longest = std::max(longest, clock.nsecsElapsed() / 1e3);
            }
        });
        for (int i = 0; i < kKeptDuringWatch; ++i) {
            if (keeping)
                manyMasker.keep(randomToken(random, 40));
            else
                std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(keepMs * 1000)));
        }
        done.store(true);
        logging.join();
        return longest;
    };
    const double quietWaitUs = longestWaitUs(false);
    const double keepingWaitUs = longestWaitUs(true);

    Bench::figure("secrets_held", held, "secrets");
    Bench::figure("mask_line_few_secrets_us", fewUs, "us");
    Bench::figure("mask_line_many_secrets_us", manyUs, "us");
    const double ratio = manyUs / fewUs;
    Bench::figure("mask_line_ratio", ratio, "x");
    Bench::figure("keep_one_more_ms", keepMs, "ms");
    Bench::figure("longest_line_wait_quiet_us", quietWaitUs, "us");
    Bench::figure("longest_line_wait_while_keeping_us", keepingWaitUs, "us");
    return Bench::target("mask_line_ratio", ratio, 1.5) ? 0 : 1;
}
