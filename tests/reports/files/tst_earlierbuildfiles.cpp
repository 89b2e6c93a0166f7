// ACVN files that earlier builds of this program wrote (tests/data/earlier-builds), read with
// this build: every record's time, the data file's first and last record and the recording's
// length come out as the build that wrote them showed them (or as a `.now` beside one says
// this build shows them, and why), and stay so once this build has stored and written the
// reading again.

#include "devices/Device.h"
#include "foundation/dates/DateDisplay.h"
#include "reports/files/AcvnFile.h"
#include "reports/files/QVCommonFileCreator.h"
#include "support/EarlierBuilds.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/ZoneScope.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The records whose times differ, each with what the earlier build showed.
QString differences(const QStringList &times, const QStringList &shown)
{
    if (times.size() != shown.size())
        return QStringLiteral("%1 records, the build that wrote it %2").arg(times.size()).arg(shown.size());
    QStringList differing;
    for (qsizetype i = 0; i < times.size(); ++i) {
        if (times.at(i) != shown.at(i))
            differing << QStringLiteral("%1 for %2").arg(times.at(i), shown.at(i));
    }
    if (differing.isEmpty())
        return QString();
    return QStringLiteral("%1 of %2 records differ: %3").arg(differing.size()).arg(times.size()).arg(differing.join(QStringLiteral(", ")));
}

// Where what a reading shows differs from what the earlier build showed.
QString showsOtherwise(const Device &device, const EarlierBuilds::Shown &shown)
{
    QStringList times;
    for (const DeviceDataRecord &record : device.RecordList)
        times << (record.date ? formatGeneralData(*record.date) : QStringLiteral("(none)"));
    if (const QString differing = differences(times, shown.records); !differing.isEmpty())
        return QStringLiteral("shown: ") + differing;
    QString error;
    const std::optional<QJsonObject> document = QVCommonFileCreator().exportDocument(device, &error);
    if (!document)
        return QStringLiteral("no data file: ") + error;
    QStringList texts;
    for (const QJsonValue &record : document->value(QStringLiteral("Records")).toArray())
        texts << record.toObject().value(QStringLiteral("Time")).toString();
    if (const QString differing = differences(texts, shown.records); !differing.isEmpty())
        return QStringLiteral("data file: ") + differing;
    const QJsonObject statistics = document->value(QStringLiteral("Statistics")).toObject();
    const QString first = statistics.value(QStringLiteral("FirstRecordTime")).toString();
    const QString last = statistics.value(QStringLiteral("LastRecordTime")).toString();
    const QString period = statistics.value(QStringLiteral("ElapsedTimeDesc")).toString();
    if (first != shown.first || last != shown.last || period != shown.period)
        return QStringLiteral("from %1 to %2 lasting %3, the build that wrote it from %4 to %5 lasting %6")
            .arg(first, last, period, shown.first, shown.last, shown.period);
    return QString();
}

} // namespace

class tst_EarlierBuildFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void acvnShowsWhatItsBuildShowed_data()
    {
        QTest::addColumn<QString>("file");
        const QStringList files = EarlierBuilds::filesEnding(QStringLiteral(".acvn"));
        QVERIFY(!files.isEmpty());
        for (const QString &file : files)
            QTest::newRow(qPrintable(file)) << EarlierBuilds::folder() + QLatin1Char('/') + file;
    }

    void acvnShowsWhatItsBuildShowed()
    {
        QFETCH(QString, file);
        const std::optional<EarlierBuilds::Shown> shown = EarlierBuilds::expectedOf(file);
        QVERIFY2(shown, "no readable .shown beside the file");
        // Where this build knowingly shows otherwise, it says why, and it does differ.
        if (const std::optional<EarlierBuilds::Shown> then = EarlierBuilds::shownBeside(file); !shown->why.isEmpty()) {
            QVERIFY(then);
            QVERIFY(then->records != shown->records);
        }
        const ZoneScope inZone(shown->zone);
        StoreTestProfile profile;
        QTemporaryDir dir;
        QString error;
        const std::shared_ptr<Device> read = AcvnFile::read(file, &error);
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(showsOtherwise(*read, *shown), QString());

        // Kept by this build, in the store and in an ACVN file of its own.
        const std::shared_ptr<Device> stored = Device::unarchive(Device::archivedData(*read), &error);
        QVERIFY2(stored, qPrintable(error));
        QCOMPARE(showsOtherwise(*stored, *shown), QString());
        const QString again = dir.filePath(QStringLiteral("again.acvn"));
        QVERIFY2(AcvnFile::exportAcvn(again, *read, read->RecordList, &error), qPrintable(error));
        const std::shared_ptr<Device> twice = AcvnFile::read(again, &error);
        QVERIFY2(twice, qPrintable(error));
        QCOMPARE(showsOtherwise(*twice, *shown), QString());
    }
};

CORVANE_TEST_MAIN(tst_EarlierBuildFiles)
#include "tst_earlierbuildfiles.moc"
