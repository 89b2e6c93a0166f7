#include "CorpusReplay.h"
#include "HidReplyFuzz.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QtTest>

// Replays the HID reply inputs: the seeds written from the frame table ("valid-*", "refused-*")
// and what the fuzzer found ("found-*"). None may crash or break the reply check's promises.
class TestHidReplyCorpus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void replays_data() { CorpusReplay::addRows(QStringLiteral("fuzz/hidreply-corpus")); }

    void replays()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();
        const QString problem = HidReplyFuzz::checkInput(input);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Seeds say whether their first report is a reply the check takes.
        const QString name = QFileInfo(path).fileName();
        if (name.startsWith(QLatin1String("valid-")) || name.startsWith(QLatin1String("refused-"))) {
            QVERIFY(input.size() > 3);
            const QByteArray report = input.mid(3, quint8(input[2]));
            static const int units[] = {0, 1, 4, 8};
            const auto check = UsbPacket::checkReply(
                std::span(reinterpret_cast<const std::uint8_t *>(report.constData()), std::size_t(report.size())),
                {units[quint8(input[0]) & 0x03], quint8(input[1])});
            QCOMPARE(check.isOk(), name.startsWith(QLatin1String("valid-")));
        }
    }
};

CORVANE_TEST_GUILESS_MAIN(TestHidReplyCorpus)
#include "tst_hidreplycorpus.moc"
