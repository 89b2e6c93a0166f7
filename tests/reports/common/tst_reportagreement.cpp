// The reports of one reading tell the same facts: the PDF report, the workbook of the
// reading and the overview workbook, for a reading imported from a data file; and every
// export of one reading (PDF, workbook, CSF and ACVN file) lists the same signatures.

#include "PdfInspection.h"
#include "XlsxReader.h"

#include "devices/Device.h"
#include "foundation/store/SignatureBinding.h"
#include "foundation/ComplianceMode.h"
#include "foundation/PlainText.h"
#include "foundation/ImportedMark.h"
#include "foundation/dates/DateParsing.h"
#include "foundation/model/DeviceLabelModel.h"
#include "foundation/store/LocalStore.h"
#include "reports/files/AcvnFile.h"
#include "reports/files/DataSetEntries.h"
#include "reports/files/QVCommonFileCreator.h"
#include "reports/pdf/PDFCreator.h"
#include "reports/xlsx/ExcelCreator.h"
#include "support/OddTexts.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

namespace Inspect = PdfInspection;

namespace {

// The hand-written data file, read as a humidity logger's that raised both alarms. The
// import keeps only the time of each first-alarm record.
std::shared_ptr<Device> importedReading()
{
    QString error;
    const std::optional<QJsonValue> decoded =
        QVCommonFileCreator::decodeCSFFile(TestSupport::testDataPath(QStringLiteral("data/files/golden.csf")), &error);
    if (!decoded)
        qFatal("golden file unreadable: %s", qPrintable(error));
    QJsonObject document = decoded->toObject();
    QJsonObject device = document.value(QStringLiteral("Device")).toObject();
    device.insert(QStringLiteral("Model"), 307);
    document.insert(QStringLiteral("Device"), device);
    QJsonObject statistics = document.value(QStringLiteral("Statistics")).toObject();
    statistics.insert(QStringLiteral("FirstTiggeredTemp"), QStringLiteral("2024-05-01T08:10:00"));
    statistics.insert(QStringLiteral("FirstTiggeredHumi"), QStringLiteral("2024-05-01T08:15:30"));
    document.insert(QStringLiteral("Statistics"), statistics);
    std::shared_ptr<Device> reading = QVCommonFileCreator().convertToModelWithDictionary(QJsonValue(document), &error);
    if (!reading)
        qFatal("golden file not imported: %s", qPrintable(error));
    return reading;
}

// The text of the cell right of the first cell that reads `label`.
QString beside(const XlsxReader::Sheet &sheet, const QString &label)
{
    for (auto it = sheet.cells.constBegin(); it != sheet.cells.constEnd(); ++it) {
        if (it->text == label) {
            const auto next = sheet.cells.constFind({it.key().first, it.key().second + 1});
            return next == sheet.cells.constEnd() ? QString() : next->text;
        }
    }
    return QStringLiteral("no cell reads ") + label;
}

// The words on the label's line right of it, joined by spaces.
QString besideInPdf(const QList<Inspect::Word> &words, const QString &label)
{
    const Inspect::Word l = Inspect::findWord(words, label);
    if (l.text.isEmpty())
        return QStringLiteral("no word reads ") + label;
    QStringList right;
    for (const Inspect::Word &w : words) {
        if (w.left() > l.box.right() && w.left() < l.box.right() + 150 && qAbs(w.box.bottom() - l.box.bottom()) < 1)
            right << w.text;
    }
    return right.join(QLatin1Char(' '));
}

// The hand-edited file of data set "log-golden": three signatures of its own listed newest
// first, one of them twice, and one naming another data set.
QJsonObject handEditedDocument()
{
    QFile file(TestSupport::testDataPath(QStringLiteral("data/files/signatures-hand-edited.json")));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("hand-edited file unreadable");
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject withoutSignatures(QJsonObject document)
{
    QJsonObject parameter = document.value(QStringLiteral("Parameter")).toObject();
    parameter.insert(QStringLiteral("Signs"), QJsonArray());
    document.insert(QStringLiteral("Parameter"), parameter);
    return document;
}

std::shared_ptr<Device> importedDocument(const QJsonObject &document)
{
    QString error;
    std::shared_ptr<Device> reading = QVCommonFileCreator().convertToModelWithDictionary(QJsonValue(document), &error);
    if (!reading)
        qFatal("document not imported: %s", qPrintable(error));
    return reading;
}

// An ACVN file of "log-golden" carrying the hand-edited file's signatures as they stand,
// written while the store holds none of that data set; `forge` (optional) edits its data.
QString acvnWithTheFilesSignatures(const QString &folder, const std::function<void(Device &)> &forge = {})
{
    const std::shared_ptr<Device> source = importedDocument(withoutSignatures(handEditedDocument()));
    source->logid = QStringLiteral("log-golden");
    if (forge)
        forge(*source);
    QList<std::shared_ptr<DeviceLabelModel>> carried;
    const QJsonArray signs =
        handEditedDocument().value(QStringLiteral("Parameter")).toObject().value(QStringLiteral("Signs")).toArray();
    for (const QJsonValue &value : signs) {
        const QJsonObject sign = value.toObject();
        auto model = std::make_shared<DeviceLabelModel>();
        model->logid = sign.value(QStringLiteral("logid")).toString();
        model->label = sign.value(QStringLiteral("Meaning")).toString();
        model->username = sign.value(QStringLiteral("Username")).toString();
        model->name = sign.value(QStringLiteral("Fullname")).toString();
        model->createTime = formatToGeneralDate(sign.value(QStringLiteral("Time")).toString());
        carried.append(model);
    }
    source->deviceLabel = carried;
    const QString path = QDir(folder).filePath(forge ? QStringLiteral("forged.acvn") : QStringLiteral("carried.acvn"));
    QString error;
    if (!AcvnFile::exportAcvn(path, *source, source->RecordList, &error))
        qFatal("ACVN not written: %s", qPrintable(error));
    return path;
}

// "log-golden" as a reading stored here from a logger, the hand-edited file's data, unsigned.
void storeTheUnsignedReading()
{
    DeviceLog log;
    log.logid = QStringLiteral("log-golden");
    log.data = Device::archivedData(*importedDocument(withoutSignatures(handEditedDocument())));
    if (!LocalStore::shared().save(log))
        qFatal("the local reading was not stored");
}

// HereSigner's signature of "log-golden", made here.
void signTheLocalReading()
{
    DeviceLabel here;
    here.logid = QStringLiteral("log-golden");
    here.username = QStringLiteral("here");
    here.name = QStringLiteral("HereSigner");
    here.label = QStringLiteral("批准");
    here.createTime = QDateTime(QDate(2024, 5, 2), QTime(8, 0));
    here.digest = SignatureBinding::ofReading(DataSetEntries::storedReadingDigest(QStringLiteral("log-golden")).value,
                                              QStringLiteral("log-golden"));
    if (!LocalStore::shared().save(here))
        qFatal("the signature was not stored");
}

// "log-golden" as a reading stored here from a logger, signed here once.
void storeTheLocalReading()
{
    storeTheUnsignedReading();
    signTheLocalReading();
}

// The reading stored under "log-golden", as the history opens it.
std::shared_ptr<Device> theStoredReading()
{
    const StoreFetch<std::optional<DeviceLog>> log =
        LocalStore::shared().findFirst<DeviceLog>(QStringLiteral("logid"), QStringLiteral("log-golden"));
    if (!log || !log.value)
        qFatal("no stored reading");
    std::shared_ptr<Device> reading = Device::unarchive(log.value->data);
    if (!reading)
        qFatal("the stored reading does not unarchive");
    reading->logid = QStringLiteral("log-golden");
    return reading;
}

// A signature made here on the reading stored here, after its file was written.
void signTheLocalReadingAgain()
{
    DeviceLabel later;
    later.logid = QStringLiteral("log-golden");
    later.username = QStringLiteral("later");
    later.name = QStringLiteral("LaterSigner");
    later.label = QStringLiteral("审核");
    later.createTime = QDateTime(QDate(2024, 5, 3), QTime(9, 30));
    later.imported = false;
    later.digest = SignatureBinding::ofReading(DataSetEntries::storedReadingDigest(QStringLiteral("log-golden")).value,
                                               QStringLiteral("log-golden"));
    if (!LocalStore::shared().save(later))
        qFatal("the later signature was not stored");
}

qint64 storedSignaturesOf(const QString &logid)
{
    return LocalStore::shared().count<DeviceLabel>(StoreQuery::byAttribute(QStringLiteral("logid"), logid)).value;
}

// The signatures an export lists, oldest first, as "full name|meaning".
using SignatureList = QStringList;

SignatureList csfSignatures(const Device &reading)
{
    QString error;
    const std::optional<QJsonObject> document = QVCommonFileCreator().exportDocument(reading, &error);
    if (!document)
        return {QStringLiteral("no CSF document: ") + error};
    SignatureList list;
    const QJsonArray signs =
        document->value(QStringLiteral("Parameter")).toObject().value(QStringLiteral("Signs")).toArray();
    for (const QJsonValue &sign : signs)
        list.append(sign[QStringLiteral("Fullname")].toString() + u'|' + sign[QStringLiteral("Meaning")].toString());
    // The format lists them newest first.
    std::reverse(list.begin(), list.end());
    return list;
}

// The signatures the reading carries once its CSF file is imported again.
SignatureList csfReimported(const Device &reading)
{
    QString error;
    const std::optional<QJsonObject> document = QVCommonFileCreator().exportDocument(reading, &error);
    if (!document)
        return {QStringLiteral("no CSF document: ") + error};
    const std::shared_ptr<Device> again =
        QVCommonFileCreator().convertToModelWithDictionary(QJsonValue(*document), &error);
    if (!again)
        return {QStringLiteral("CSF document not imported: ") + error};
    const StoreFetch<QList<DeviceLabel>> shown = DataSetEntries::signaturesShown(*again);
    if (!shown)
        return {QStringLiteral("signatures unreadable: ") + shown.error};
    SignatureList list;
    for (const DeviceLabel &signature : shown.value)
        list.append(signature.name + u'|' + signature.label);
    return list;
}

SignatureList acvnSignatures(Device &reading, const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("export.acvn"));
    QString error;
    if (!AcvnFile::exportAcvn(path, reading, reading.RecordList, &error))
        return {QStringLiteral("no ACVN file: ") + error};
    // What the file lists, as the archive holds it (read back against the store, a file of
    // the stored reading gives that reading, with the store's signatures).
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("ACVN file unreadable")};
    const std::shared_ptr<Device> read = Device::unarchive(file.readAll(), &error);
    if (!read)
        return {QStringLiteral("ACVN file unreadable: ") + error};
    SignatureList list;
    const QList<std::shared_ptr<DeviceLabelModel>> carried =
        read->deviceLabel.value_or(QList<std::shared_ptr<DeviceLabelModel>>());
    for (const std::shared_ptr<DeviceLabelModel> &signature : carried)
        list.append(signature->name + u'|' + signature->label);
    // The archive lists them newest first, as the store returns them.
    std::reverse(list.begin(), list.end());
    return list;
}

SignatureList workbookSignatures(const Device &reading, const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("export.xlsx"));
    const QString picture = TestSupport::testDataPath(QStringLiteral("data/reports/graph.png"));
    QString error;
    if (!ExcelCreator().exportXls(path, false, false, reading, picture, reading.RecordList, &error))
        return {QStringLiteral("no workbook: ") + error};
    const std::optional<XlsxReader::Workbook> book = XlsxReader::read(path, &error);
    if (!book)
        return {QStringLiteral("workbook unreadable: ") + error};
    SignatureList list;
    const XlsxReader::Sheet *sheet = book->sheet(QStringLiteral("签名信息"));
    for (int row = 2; sheet && row <= sheet->lastRow() + 1; ++row)
        list.append(sheet->text(QStringLiteral("C%1").arg(row)) + u'|' + sheet->text(QStringLiteral("D%1").arg(row)));
    return list;
}

// The signers' user names in the workbook, each with the mark of an imported signature when
// it has one.
QStringList workbookUsers(const Device &reading, const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("users.xlsx"));
    const QString picture = TestSupport::testDataPath(QStringLiteral("data/reports/graph.png"));
    QString error;
    if (!ExcelCreator().exportXls(path, false, false, reading, picture, reading.RecordList, &error))
        return {QStringLiteral("no workbook: ") + error};
    const std::optional<XlsxReader::Workbook> book = XlsxReader::read(path, &error);
    if (!book)
        return {QStringLiteral("workbook unreadable: ") + error};
    QStringList users;
    const XlsxReader::Sheet *sheet = book->sheet(QStringLiteral("签名信息"));
    for (int row = 2; sheet && row <= sheet->lastRow() + 1; ++row)
        users.append(sheet->text(QStringLiteral("B%1").arg(row)));
    return users;
}

// The PDF's signature table read back as text: the signers' full names in the order they
// are printed (the meaning is checked by the others).
QStringList pdfSigners(const Device &reading, const QString &folder, const QStringList &candidates)
{
    const QString path = QDir(folder).filePath(QStringLiteral("export.pdf"));
    PDFCreator creator;
    if (!creator.exportPDF(path, false, reading, TestSupport::testDataPath(QStringLiteral("data/reports/graph.png")),
                           reading.RecordList))
        return {QStringLiteral("no PDF: ") + creator.errorString()};
    const QString text = Inspect::text(path);
    QMap<qsizetype, QString> printed;
    for (const QString &name : candidates) {
        for (qsizetype at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + 1))
            printed.insert(at, name);
    }
    return printed.values();
}

} // namespace

class tst_ReportAgreement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void firstAlarmTimes()
    {
        StoreTestProfile profile;
        QTemporaryDir dir;
        const std::shared_ptr<Device> reading = importedReading();
        const QString picture = TestSupport::testDataPath(QStringLiteral("data/reports/graph.png"));

        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        PDFCreator pdfCreator;
        QVERIFY2(pdfCreator.exportPDF(pdf, false, *reading, picture, reading->RecordList),
                 qPrintable(pdfCreator.errorString()));
        QString error;
        const QString single = dir.filePath(QStringLiteral("report.xlsx"));
        QVERIFY2(ExcelCreator().exportXls(single, false, false, *reading, picture, reading->RecordList, &error),
                 qPrintable(error));
        const QString overview = dir.filePath(QStringLiteral("overview.xlsx"));
        QVERIFY2(ExcelCreator().exportXlsMulti(overview, false, {reading}, picture, {}, {}, &error), qPrintable(error));
        const std::optional<XlsxReader::Workbook> singleBook = XlsxReader::read(single, &error);
        QVERIFY2(singleBook, qPrintable(error));
        const std::optional<XlsxReader::Workbook> overviewBook = XlsxReader::read(overview, &error);
        QVERIFY2(overviewBook, qPrintable(error));

        const QList<Inspect::Word> words = Inspect::words(pdf, 1);
        const struct
        {
            QString label;
            QString time;
        } alarms[] = {{QStringLiteral("首次报警(温度)"), QStringLiteral("08:10:00")},
                      {QStringLiteral("首次报警(湿度)"), QStringLiteral("08:15:30")}};
        for (const auto &alarm : alarms) {
            const QString inPdf = besideInPdf(words, alarm.label + QLatin1Char(':'));
            const QString inWorkbook = beside(singleBook->sheets.first(), alarm.label);
            const QString inOverview = beside(overviewBook->sheets.first(), alarm.label);
            QVERIFY2(inPdf.contains(alarm.time), qPrintable(inPdf));
            QVERIFY2(inWorkbook.contains(alarm.time), qPrintable(inWorkbook));
            QCOMPARE(inOverview, inWorkbook);
            QVERIFY2(inPdf.contains(inWorkbook.section(QLatin1Char(' '), 0, 0)), qPrintable(inPdf + " / " + inWorkbook));
        }
    }
    // Whichever export a user picks, the reading is signed by the same people: the PDF,
    // the workbook, the CSF and the ACVN file list the signatures the reading shows. Those
    // are the store's signatures of the data set when it has any, else those the file
    // carries (marked imported).
    void everyExportListsTheSameSignatures_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("held"); // the store holds "log-golden" as a reading signed here
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("imported");
        const QStringList filesOwn{QStringLiteral("FirstSigner|审核"), QStringLiteral("SecondSigner|审核"),
                                   QStringLiteral("ThirdSigner|批准")};
        const QStringList here{QStringLiteral("HereSigner|批准")};
        QTest::newRow("ACVN import of a reading stored here") << "acvn" << true << here << false;
        QTest::newRow("ACVN import of a data set not held here") << "acvn" << false << filesOwn << true;
        QTest::newRow("CSF import of a reading stored here") << "csf" << true << here << false;
        QTest::newRow("CSF import of a data set not held here") << "csf" << false << filesOwn << true;
        QTest::newRow("reading stored here") << "store" << true << here << false;
    }
    void everyExportListsTheSameSignatures()
    {
        QFETCH(QString, source);
        QFETCH(bool, held);
        QFETCH(QStringList, expected);
        QFETCH(bool, imported);
        StoreTestProfile profile;
        QVERIFY(ComplianceMode::switchOn());
        QTemporaryDir dir;
        const QString acvn = acvnWithTheFilesSignatures(dir.path());
        if (held)
            storeTheLocalReading();
        std::shared_ptr<Device> reading;
        if (source == u"acvn") {
            QString error;
            reading = AcvnFile::read(acvn, &error);
            QVERIFY2(reading, qPrintable(error));
        } else if (source == u"csf") {
            reading = importedDocument(handEditedDocument());
        } else {
            reading = importedDocument(withoutSignatures(handEditedDocument()));
        }

        QCOMPARE(csfSignatures(*reading), expected);
        QCOMPARE(acvnSignatures(*reading, dir.path()), expected);
        QCOMPARE(workbookSignatures(*reading, dir.path()), expected);
        QStringList signers;
        for (const QString &signature : expected)
            signers.append(signature.section(u'|', 0, 0));
        const QStringList everySigner{QStringLiteral("FirstSigner"), QStringLiteral("SecondSigner"),
                                      QStringLiteral("ThirdSigner"), QStringLiteral("ForeignSigner"),
                                      QStringLiteral("HereSigner")};
        QCOMPARE(pdfSigners(*reading, dir.path(), everySigner), signers);
        for (const QString &user : workbookUsers(*reading, dir.path()))
            QVERIFY2(user.endsWith(ImportedMark::mark()) == imported, qPrintable(user));
        // And the CSF file, imported again, brings them along.
        QCOMPARE(csfReimported(*reading), expected);
    }

    // Texts a hand-made data file may hold that no keyboard types (surrogates alone or
    // reversed, noncharacters, byte-order marks first, the replacement character, and the
    // ordinary texts they resemble): each signature is one of its own once imported, stored
    // and shown as written, written again as it was read by the CSF and the ACVN file, and
    // shown by the workbook and the PDF the way names are shown everywhere.
    void everyTextComesBackAsWritten()
    {
        StoreTestProfile profile;
        QVERIFY(ComplianceMode::switchOn());
        QTemporaryDir dir;
        const QList<QString> texts = OddTexts::family();
        QJsonObject document = withoutSignatures(handEditedDocument());
        QJsonObject parameter = document.value(QStringLiteral("Parameter")).toObject();
        QJsonArray signs;
        const QDateTime first(QDate(2024, 5, 2), QTime(8, 0));
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // The format lists them newest first.
            signs.prepend(QJsonObject{{QStringLiteral("logid"), QStringLiteral("log-golden")},
                                      {QStringLiteral("Username"), texts.at(i)},
                                      {QStringLiteral("Fullname"), texts.at(i)},
                                      {QStringLiteral("Meaning"), texts.at(i)},
                                      {QStringLiteral("Time"), first.addSecs(60 * i).toString(Qt::ISODate)}});
        }
        parameter.insert(QStringLiteral("Signs"), signs);
        document.insert(QStringLiteral("Parameter"), parameter);
        const QString file = QDir(dir.path()).filePath(QStringLiteral("texts.csf"));
        {
            const std::optional<QByteArray> bytes =
                QVCommonFileCreator::encodeCSFText(QJsonDocument(document).toJson(QJsonDocument::Indented));
            QVERIFY(bytes);
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(*bytes) == bytes->size());
        }
        QString error;
        const std::shared_ptr<Device> reading = QVCommonFileCreator().importFile(file, &error);
        QVERIFY2(reading, qPrintable(error));
        // The id the file names holds no reading here: the file's data take one of their own.
        QVERIFY(reading->logid && !reading->logid->isEmpty());
        QCOMPARE(storedSignaturesOf(*reading->logid), texts.size());

        const StoreFetch<QList<DeviceLabel>> shown = DataSetEntries::signaturesShown(*reading);
        QVERIFY2(shown, qPrintable(shown.error));
        QStringList users, names, meanings;
        for (const DeviceLabel &signature : shown.value)
            users << signature.username, names << signature.name, meanings << signature.label;
        QCOMPARE(users, QStringList(texts));
        QCOMPARE(names, QStringList(texts));
        QCOMPARE(meanings, QStringList(texts));

        // The CSF file, as its bytes read back.
        const QString csf = QDir(dir.path()).filePath(QStringLiteral("export.csf"));
        QVERIFY2(QVCommonFileCreator().exportCommonFile(csf, *reading, &error), qPrintable(error));
        const std::optional<QJsonValue> exported = QVCommonFileCreator::decodeCSFFile(csf, &error);
        QVERIFY2(exported, qPrintable(error));
        QStringList inCsf;
        for (const QJsonValue &sign :
             exported->toObject().value(QStringLiteral("Parameter")).toObject().value(QStringLiteral("Signs")).toArray())
            inCsf.prepend(sign[QStringLiteral("Username")].toString() + u'|' + sign[QStringLiteral("Fullname")].toString()
                          + u'|' + sign[QStringLiteral("Meaning")].toString());
        QStringList expected;
        for (const QString &text : texts)
            expected << text + u'|' + text + u'|' + text;
        QCOMPARE(inCsf, expected);

        const QString acvn = QDir(dir.path()).filePath(QStringLiteral("export.acvn"));
        QVERIFY2(AcvnFile::exportAcvn(acvn, *reading, reading->RecordList, &error), qPrintable(error));
        const std::shared_ptr<Device> read = AcvnFile::read(acvn, &error);
        QVERIFY2(read, qPrintable(error));
        QStringList inAcvn;
        for (const std::shared_ptr<DeviceLabelModel> &signature :
             read->deviceLabel.value_or(QList<std::shared_ptr<DeviceLabelModel>>()))
            inAcvn.prepend(signature->username + u'|' + signature->name + u'|' + signature->label);
        QCOMPARE(inAcvn, expected);

        QStringList shownNames;
        for (const QString &text : texts)
            shownNames << PlainText::shownName(text) + u'|' + PlainText::shownName(text);
        QCOMPARE(workbookSignatures(*reading, dir.path()), shownNames);
        const QString pdf = [&] {
            const QString path = QDir(dir.path()).filePath(QStringLiteral("export.pdf"));
            PDFCreator creator;
            return creator.exportPDF(path, false, *reading,
                                     TestSupport::testDataPath(QStringLiteral("data/reports/graph.png")),
                                     reading->RecordList)
                       ? Inspect::text(path)
                       : QString();
        }();
        QVERIFY(!pdf.isEmpty());
        // Characters beyond the first plane (the pairs above, the emoji) are drawn by whichever
        // font the desktop has for them, and the PDF's text holds them only where that font
        // maps its glyphs back: which glyph stands for an assigned character is the font's
        // matter. Everything shown as its code is in the report's own font.
        const QRegularExpression noGlyph(QStringLiteral("[\\x{10000}-\\x{10FFFF}]"));
        for (const QString &text : texts) {
            const QString shownText = PlainText::shownName(text);
            if (!shownText.contains(noGlyph))
                QVERIFY2(pdf.contains(shownText), qPrintable(shownText));
        }
    }

    // Two files that name one data set stored nowhere here (an imported reading, or nothing
    // yet), one of them with altered data and signatures of its own: in either order, each
    // shows, exports and brings along again only its own signatures.
    void filesUnderOneIdKeepTheirSignatures_data()
    {
        QTest::addColumn<bool>("genuineFirst");
        QTest::newRow("an imported reading, then an altered file claiming its id") << true;
        QTest::newRow("two files under one id into an empty store, the altered one first") << false;
    }
    void filesUnderOneIdKeepTheirSignatures()
    {
        QFETCH(bool, genuineFirst);
        StoreTestProfile profile;
        QVERIFY(ComplianceMode::switchOn());
        const QJsonObject genuine = handEditedDocument();
        QJsonObject altered = genuine;
        {
            QJsonArray records = altered.value(QStringLiteral("Records")).toArray();
            QJsonObject record = records.at(1).toObject();
            record.insert(QStringLiteral("P1"), 7.9);
            records.replace(1, record);
            altered.insert(QStringLiteral("Records"), records);
            QJsonObject parameter = altered.value(QStringLiteral("Parameter")).toObject();
            parameter.insert(QStringLiteral("Signs"),
                             QJsonArray{QJsonObject{{QStringLiteral("Fullname"), QStringLiteral("Forger")},
                                                    {QStringLiteral("Meaning"), QStringLiteral("批准")},
                                                    {QStringLiteral("Time"), QStringLiteral("2024-05-01T12:00:00")},
                                                    {QStringLiteral("Username"), QStringLiteral("qa")},
                                                    {QStringLiteral("logid"), QStringLiteral("log-golden")}}});
            altered.insert(QStringLiteral("Parameter"), parameter);
        }
        const SignatureList genuineOwn{QStringLiteral("FirstSigner|审核"), QStringLiteral("SecondSigner|审核"),
                                       QStringLiteral("ThirdSigner|批准")};
        const SignatureList alteredOwn{QStringLiteral("Forger|批准")};
        std::shared_ptr<Device> first = importedDocument(genuineFirst ? genuine : altered);
        std::shared_ptr<Device> second = importedDocument(genuineFirst ? altered : genuine);
        const std::shared_ptr<Device> genuineReading = genuineFirst ? first : second;
        const std::shared_ptr<Device> alteredReading = genuineFirst ? second : first;
        QVERIFY(genuineReading->logid != alteredReading->logid);
        // Nobody is told: no reading is stored here to differ from.
        QVERIFY(!genuineReading->claimedLogid && !alteredReading->claimedLogid);
        // Imported again, after the other: still its own.
        const std::shared_ptr<Device> genuineAgain = importedDocument(genuine);
        QCOMPARE(genuineAgain->logid, genuineReading->logid);
        for (const std::shared_ptr<Device> &reading : {genuineReading, genuineAgain}) {
            QCOMPARE(csfSignatures(*reading), genuineOwn);
            QCOMPARE(csfReimported(*reading), genuineOwn);
        }
        QCOMPARE(csfSignatures(*alteredReading), alteredOwn);
        QCOMPARE(csfReimported(*alteredReading), alteredOwn);
    }

    // A reading stored and signed here, exported to a CSF file, signed again and the file
    // imported again: the reading shows its two signatures, made here and so unmarked, in
    // every export, and the import stores no signature or audit entry a second time.
    void reimportedLocalReadingShowsTheLaterSignature()
    {
        StoreTestProfile profile;
        QVERIFY(ComplianceMode::switchOn());
        QTemporaryDir dir;
        storeTheLocalReading();
        const std::shared_ptr<Device> local = importedDocument(withoutSignatures(handEditedDocument()));
        QString error;
        const std::optional<QJsonObject> file = QVCommonFileCreator().exportDocument(*local, &error);
        QVERIFY2(file, qPrintable(error));
        signTheLocalReadingAgain();
        const qint64 auditEntries = LocalStore::shared().count<UserLog>().value;

        const std::shared_ptr<Device> reading = importedDocument(*file);

        const QStringList expected{QStringLiteral("HereSigner|批准"), QStringLiteral("LaterSigner|审核")};
        QCOMPARE(csfSignatures(*reading), expected);
        QCOMPARE(acvnSignatures(*reading, dir.path()), expected);
        QCOMPARE(workbookSignatures(*reading, dir.path()), expected);
        QCOMPARE(pdfSigners(*reading, dir.path(), {QStringLiteral("HereSigner"), QStringLiteral("LaterSigner")}),
                 (QStringList{QStringLiteral("HereSigner"), QStringLiteral("LaterSigner")}));
        QCOMPARE(workbookUsers(*reading, dir.path()), (QStringList{QStringLiteral("here"), QStringLiteral("later")}));
        const QString pdf = Inspect::text(QDir(dir.path()).filePath(QStringLiteral("export.pdf")));
        for (const QString &user : {QStringLiteral("here"), QStringLiteral("later")})
            QVERIFY2(!pdf.contains(ImportedMark::marked(user, true)), qPrintable(pdf));
        QCOMPARE(storedSignaturesOf(QStringLiteral("log-golden")), 2);
        // The import's own entry is the one entry it adds.
        QCOMPARE(LocalStore::shared().count<UserLog>().value, auditEntries + 1);
    }

    // A file that names the reading stored here as "log-golden" shows the store's
    // signatures, unmarked, only when it holds that reading's data: its own file, exported by
    // this build or read back from the reading's ACVN file, or another file of the same data.
    // A file with other data, however little, is a file from elsewhere: it takes an id of
    // its own (the same at a second import, which stores nothing more), shows the signatures
    // it carries marked imported in every export, leaves the stored reading's signatures as
    // they were, and the user is told. Where nothing is stored under the id (the reading was
    // deleted with its signatures) the file keeps it; where only signatures made here are
    // left of a reading, it does not, and nobody is told of a reading that is not there.
    void fileClaimingAStoredReading_data()
    {
        QTest::addColumn<QString>("file");   // export, hand-edited, acvn, acvn then csf
        QTest::addColumn<QString>("forged"); // what is edited in the file's data
        QTest::addColumn<QString>("stored"); // signed, unsigned, deleted, signatures left
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("keepsTheId");
        const QStringList here{QStringLiteral("HereSigner|批准")};
        const QStringList filesOwn{QStringLiteral("FirstSigner|审核"), QStringLiteral("SecondSigner|审核"),
                                   QStringLiteral("ThirdSigner|批准")};
        QTest::newRow("its own file") << "export" << "" << "signed" << here << true;
        QTest::newRow("another file of its data") << "hand-edited" << "" << "signed" << here << true;
        QTest::newRow("its ACVN file") << "acvn" << "" << "signed" << here << true;
        QTest::newRow("the CSF file of its ACVN file") << "acvn then csf" << "" << "signed" << here << true;
        QTest::newRow("a record's value") << "hand-edited" << "value" << "signed" << filesOwn << false;
        QTest::newRow("a record removed") << "hand-edited" << "removed" << "signed" << filesOwn << false;
        QTest::newRow("a record's time") << "hand-edited" << "time" << "signed" << filesOwn << false;
        QTest::newRow("the statistics") << "hand-edited" << "statistics" << "signed" << filesOwn << false;
        QTest::newRow("the serial number") << "hand-edited" << "serial" << "signed" << filesOwn << false;
        QTest::newRow("its own file, a value") << "export" << "value" << "signed" << here << false;
        QTest::newRow("ACVN, a record's value") << "acvn" << "value" << "signed" << filesOwn << false;
        QTest::newRow("a reading without signatures") << "hand-edited" << "value" << "unsigned" << filesOwn << false;
        QTest::newRow("a deleted reading") << "hand-edited" << "value" << "deleted" << filesOwn << false;
        QTest::newRow("a deleted reading's signatures") << "hand-edited" << "" << "signatures left" << filesOwn
                                                        << false;
    }
    void fileClaimingAStoredReading()
    {
        QFETCH(QString, file);
        QFETCH(QString, forged);
        QFETCH(QString, stored);
        QFETCH(QStringList, shown);
        QFETCH(bool, keepsTheId);
        StoreTestProfile profile;
        QVERIFY(ComplianceMode::switchOn());
        QTemporaryDir dir;
        const QString golden = QStringLiteral("log-golden");
        // Written before anything is stored, as it would be elsewhere.
        std::function<void(Device &)> forgeArchive;
        if (!forged.isEmpty())
            forgeArchive = [](Device &d) { d.RecordList[1].Temperature = 7.9f; };
        const QString acvn = acvnWithTheFilesSignatures(dir.path(), forgeArchive);
        if (stored == u"signed" || stored == u"unsigned")
            storeTheUnsignedReading();
        if (stored == u"signed" || stored == u"signatures left")
            signTheLocalReading();
        const bool marked = !(keepsTheId && stored == u"signed");
        const bool told = !keepsTheId && (stored == u"signed" || stored == u"unsigned");

        // The file as its row has it, edited where it is forged.
        QJsonObject document;
        if (file == u"export") {
            const QString path = QDir(dir.path()).filePath(QStringLiteral("export.csf"));
            QString error;
            QVERIFY2(QVCommonFileCreator().exportCommonFile(path, *theStoredReading(), &error), qPrintable(error));
            const std::optional<QJsonValue> decoded = QVCommonFileCreator::decodeCSFFile(path, &error);
            QVERIFY2(decoded, qPrintable(error));
            document = decoded->toObject();
        } else if (file == u"hand-edited") {
            document = handEditedDocument();
        }
        const auto edit = [&document](const QString &section, const QString &key, const QJsonValue &value) {
            QJsonObject object = document.value(section).toObject();
            object.insert(key, value);
            document.insert(section, object);
        };
        QJsonArray records = document.value(QStringLiteral("Records")).toArray();
        if (forged == u"value" && !records.isEmpty()) {
            QJsonObject record = records.at(1).toObject();
            record.insert(QStringLiteral("P1"), 7.9);
            records.replace(1, record);
        } else if (forged == u"removed") {
            records.removeAt(2);
        } else if (forged == u"time") {
            QJsonObject record = records.at(1).toObject();
            record.insert(QStringLiteral("Time"), QStringLiteral("2024-05-01T08:11:00"));
            records.replace(1, record);
        } else if (forged == u"statistics") {
            edit(QStringLiteral("Statistics"), QStringLiteral("MaxTem"), 7.9);
        } else if (forged == u"serial") {
            edit(QStringLiteral("Device"), QStringLiteral("SerialNum"), QStringLiteral("EF00000000"));
        }
        if (!document.isEmpty())
            document.insert(QStringLiteral("Records"), records);

        const qint64 storedOfTheReading = storedSignaturesOf(golden);
        const auto importTheFile = [&]() -> std::shared_ptr<Device> {
            QString error;
            std::shared_ptr<Device> reading;
            if (file == u"acvn" || file == u"acvn then csf") {
                reading = AcvnFile::read(acvn, &error);
                if (reading && file == u"acvn then csf") {
                    const std::optional<QJsonObject> written = QVCommonFileCreator().exportDocument(*reading, &error);
                    reading = written ? importedDocument(*written) : nullptr;
                }
            } else {
                reading = importedDocument(document);
            }
            if (!reading)
                qWarning("not imported: %s", qPrintable(error));
            return reading;
        };
        const std::shared_ptr<Device> reading = importTheFile();
        QVERIFY(reading && reading->logid);
        QCOMPARE(csfSignatures(*reading), shown);
        QCOMPARE(acvnSignatures(*reading, dir.path()), shown);
        QCOMPARE(workbookSignatures(*reading, dir.path()), shown);
        QStringList signers;
        for (const QString &signature : shown)
            signers.append(signature.section(u'|', 0, 0));
        const QStringList everySigner{QStringLiteral("FirstSigner"), QStringLiteral("SecondSigner"),
                                      QStringLiteral("ThirdSigner"), QStringLiteral("ForeignSigner"),
                                      QStringLiteral("HereSigner")};
        QCOMPARE(pdfSigners(*reading, dir.path(), everySigner), signers);
        const QString pdf = Inspect::text(QDir(dir.path()).filePath(QStringLiteral("export.pdf")));
        const QStringList users = workbookUsers(*reading, dir.path());
        QCOMPARE(users.size(), shown.size());
        for (const QString &user : users) {
            QVERIFY2(user.endsWith(ImportedMark::mark()) == marked, qPrintable(user));
            const QString name = user.endsWith(ImportedMark::mark()) ? user.chopped(ImportedMark::mark().size() + 1) : user;
            QVERIFY2(pdf.contains(ImportedMark::marked(name, true)) == marked, qPrintable(pdf));
        }
        QCOMPARE(csfReimported(*reading), shown);
        QCOMPARE(*reading->logid == golden, keepsTheId);
        QCOMPARE(reading->claimedLogid, told ? std::optional<QString>(golden) : std::nullopt);

        // Nothing of another file is stored under the stored reading's id, and a second
        // import of the same file stores nothing more, under the same id.
        if (!keepsTheId || stored == u"signed")
            QCOMPARE(storedSignaturesOf(golden), storedOfTheReading);
        const qint64 signatures = LocalStore::shared().count<DeviceLabel>().value;
        const std::shared_ptr<Device> again = importTheFile();
        QVERIFY(again);
        QCOMPARE(again->logid, reading->logid);
        QCOMPARE(LocalStore::shared().count<DeviceLabel>().value, signatures);
    }

    // A reading from an ACVN archive whose signatures name a data set not stored here takes an
    // id of its own: its CSF file carries that id, for the data set and for each signature, and however
    // often that file is imported its signatures are stored once. So does an ACVN file
    // written from it. An earlier CSF file of such a reading, without the id, is recognised
    // by its signatures at a second import.
    void acvnReadingKeepsItsIdIntoTheCsf_data()
    {
        QTest::addColumn<bool>("earlierFile"); // the CSF file as it was written without the id
        QTest::newRow("CSF file with the id") << false;
        QTest::newRow("earlier CSF file without the id") << true;
    }
    void acvnReadingKeepsItsIdIntoTheCsf()
    {
        QFETCH(bool, earlierFile);
        StoreTestProfile profile;
        QVERIFY(ComplianceMode::switchOn());
        QTemporaryDir dir;
        const QString acvn = acvnWithTheFilesSignatures(dir.path());
        QString error;
        const std::shared_ptr<Device> fromArchive = AcvnFile::read(acvn, &error);
        QVERIFY2(fromArchive, qPrintable(error));
        // Nothing stored here to tell it by: it takes an id of its own.
        QVERIFY(fromArchive->logid && fromArchive->logid->size() == 32);
        const QString own = *fromArchive->logid;

        std::optional<QJsonObject> document = QVCommonFileCreator().exportDocument(*fromArchive, &error);
        QVERIFY2(document, qPrintable(error));
        QJsonObject parameter = document->value(QStringLiteral("Parameter")).toObject();
        QCOMPARE(parameter.value(QStringLiteral("logid")).toString(), own);
        QJsonArray signs = parameter.value(QStringLiteral("Signs")).toArray();
        QCOMPARE(signs.size(), 3);
        for (qsizetype i = 0; i < signs.size(); ++i) {
            QCOMPARE(signs.at(i)[QStringLiteral("logid")].toString(), own);
            if (earlierFile) {
                QJsonObject sign = signs.at(i).toObject();
                sign.remove(QStringLiteral("logid"));
                signs.replace(i, sign);
            }
        }
        if (earlierFile) {
            parameter.remove(QStringLiteral("logid"));
            parameter.insert(QStringLiteral("Signs"), signs);
            document->insert(QStringLiteral("Parameter"), parameter);
        }

        const QStringList filesOwn{QStringLiteral("FirstSigner|审核"), QStringLiteral("SecondSigner|审核"),
                                   QStringLiteral("ThirdSigner|批准")};
        std::optional<QString> firstId;
        for (int round = 0; round < 3; ++round) {
            const std::shared_ptr<Device> imported = importedDocument(*document);
            QVERIFY(imported->logid && !imported->logid->isEmpty());
            if (!firstId)
                firstId = imported->logid;
            QCOMPARE(imported->logid, firstId);
            QCOMPARE(storedSignaturesOf(*firstId), 3);
            QCOMPARE(LocalStore::shared().count<DeviceLabel>().value, 3);
            QCOMPARE(csfSignatures(*imported), filesOwn);
        }
        if (!earlierFile)
            QCOMPARE(firstId, own);

        // The archive written from the reading names the data set in every signature.
        const QString again = QDir(dir.path()).filePath(QStringLiteral("again.acvn"));
        QVERIFY2(AcvnFile::exportAcvn(again, *fromArchive, fromArchive->RecordList, &error), qPrintable(error));
        const std::shared_ptr<Device> reread = AcvnFile::read(again, &error);
        QVERIFY2(reread, qPrintable(error));
        QCOMPARE(reread->logid, own);
        QVERIFY(reread->deviceLabel && reread->deviceLabel->size() == 3);
        for (const std::shared_ptr<DeviceLabelModel> &label : *reread->deviceLabel)
            QCOMPARE(label->logid, own);
    }
};

CORVANE_TEST_MAIN(tst_ReportAgreement)
#include "tst_reportagreement.moc"
