/*
 * Decodes packed sample records from hex fixtures and checks each decoded field against a
 * hand-written field list. Each data row names a fixture pair and a Form, which sets the record
 * size and the decoder call. The records are decoded in file order into one flat list of prefixed
 * fields, and a single comparison at the end reports all the differences at once.
 */
#include "devices/records/DeviceDataRecord.h"
#include "support/FieldDump.h"
#include "support/HexFixture.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QTest>

// The sample records against hand-made fixtures (tests/data/golden/records-*.hex), decoded
// record by record and compared field by field.
namespace {

enum class Form { Usb, Compact, Pro, Serial };

} // namespace

// Lets Form be stored in a test data column and fetched back. The macro specializes a Qt template,
// so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Form)

class tst_RecordsGolden : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void fixtures_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<Form>("form");
        QTest::newRow("8-byte") << "records-usb" << Form::Usb;
        QTest::newRow("4-byte kind 1") << "records-compact" << Form::Compact;
        QTest::newRow("4-byte kind 2") << "records-pro" << Form::Pro;
        QTest::newRow("serial") << "records-serial" << Form::Serial;
    }

    void fixtures()
    {
        QFETCH(QString, fixture);
        QFETCH(Form, form);
        const QString base = TestSupport::testDataPath(QStringLiteral("data/golden/") + fixture);
        QString error;
        const std::optional<HexFixture> records = HexFixture::load(base + QStringLiteral(".hex"), &error);
        QVERIFY2(records, qPrintable(error));
        const std::optional<FieldDump::Fields> expected = FieldDump::load(base + QStringLiteral(".fields"), &error);
        QVERIFY2(expected, qPrintable(error));

        const qsizetype size = form == Form::Usb ? 8 : 4;
        // The loop below only checks where a record starts, so a fixture with a trailing partial
        // record would make the decoder read past the buffer. Ten bytes in 4-byte form leave 2 and
        // stop here.
        QCOMPARE(records->bytes.size() % size, 0);
        const QDateTime firstSerialTime(QDate(2025, 2, 1), QTime(10, 0));
        FieldDump::Fields decoded;
        for (qsizetype i = 0; i * size < records->bytes.size(); ++i) {
            const auto *bytes = reinterpret_cast<const uchar *>(records->bytes.constData()) + i * size;
            const QString prefix = QStringLiteral("record%1").arg(i + 1);
            std::optional<DeviceDataRecord> record;
            switch (form) {
            case Form::Usb:
                record = DeviceDataRecord::initWithByte(bytes);
                break;
            case Form::Compact:
                record = DeviceDataRecord::initWithByte(bytes, DeviceDataRecord::CompactRecordKind);
                break;
            case Form::Pro:
                record = DeviceDataRecord::initWithByte(bytes, DeviceDataRecord::ProRecordKind);
                break;
            case Form::Serial:
                record = DeviceDataRecord();
                // The caller supplies the time of a serial record: one every 600 s from 10:00, so
                // the third record (i = 2) gets 10:20.
                record->fromComByte(bytes, firstSerialTime.addSecs(600 * i));
                break;
            }
            // A rejected record still adds an entry, such as record2 with the value none, so the
            // field list can demand a rejection.
            if (record)
                decoded += FieldDump::of(*record, prefix + QLatin1Char('.'));
            else
                decoded.append({prefix, QStringLiteral("none")});
        }
        const QStringList differences = FieldDump::differences(*expected, decoded);
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    }
};

CORVANE_TEST_GUILESS_MAIN(tst_RecordsGolden)
#include "tst_recordsgolden.moc"
