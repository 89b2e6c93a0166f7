#include "CorpusReplay.h"
#include "UnarchiveCheck.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QtTest>

// Replays the inputs the fuzzer found and the seed archives: none may crash, hang or break
// the round trip, and the seeds (named "valid-*") must decode.
class TestUnarchiveCorpus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        registerUnarchiveCheckClasses();
    }

    void replays_data() { CorpusReplay::addRows(QStringLiteral("fuzz/corpus")); }

    void replays()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        bool accepted = false;
        const QByteArray input = file.readAll();
        const QString problem = checkUnarchive(input, &accepted);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QString recordingProblem = checkRecordingUnarchive(input);
        QVERIFY2(recordingProblem.isEmpty(), qPrintable(recordingProblem));
        if (QFileInfo(path).fileName().startsWith(QLatin1String("valid-")))
            QVERIFY(accepted);
    }
};

CORVANE_TEST_GUILESS_MAIN(TestUnarchiveCorpus)
#include "tst_unarchivecorpus.moc"
