// A signature made through the signing dialog shows the signer's name, the time and the
// meaning wherever the data set goes: its signature list, its PDF report, its spreadsheet,
// and a CSF file exported and imported into another installation.

#include "reports/pdf/PdfInspection.h"
#include "reports/pdf/ReportFixtures.h"
#include "reports/xlsx/XlsxReader.h"

#include "foundation/store/SignatureBinding.h"
#include "foundation/ComplianceMode.h"
#include "foundation/Constants.h"
#include "foundation/ImportedMark.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/model/DeviceLabelModel.h"
#include "pages/compliance/signing/QVSignListSelectWndController.h"
#include "pages/compliance/signing/QVSignListViewController.h"
#include "pages/compliance/signing/SignatureListModel.h"
#include "reports/common/DisplayDates.h"
#include "reports/files/QVCommonFileCreator.h"
#include "reports/pdf/PDFCreator.h"
#include "reports/xlsx/ExcelCreator.h"
#include "toolkit/QVTableView.h"
#include "support/StoreTestProfile.h"
#include "support/Waits.h"
#include "support/TestSupport.h"

#include "support/ComplianceTestSupport.h"
#include "support/SuiteMain.h"
#include "support/StoredReadings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// operator1 ("Bo") may sign, with the one meaning "批准".
void prepareSigner()
{
    // operator1 must have been stored by storeComplianceUsers(), as the optional is dereferenced
    // at once. The saves are chained with &&, so the first one to fail skips the rest and makes
    // the lambda return false. A failed QVERIFY leaves only this helper; the calling test runs on
    // with the failure recorded.
    QVERIFY(LocalStore::shared().saveAndWait([](StoreContext &ctx) {
        std::optional<SystemUser> user = ctx.findFirst<SystemUser>(u"username"_s, u"operator1"_s);
        user->initFlag = 1;
        user->authority = 2;
        SignLabel meaning{{}, u"批准"_s, u"id-approve"_s};
        // The assignment names the meaning by its id, not its text, so this id must equal the one
        // in `meaning`.
        UserSign assignment{{}, u"operator1"_s, u"id-approve"_s, {}, {}};
        return ctx.save(*user) && ctx.save(meaning) && ctx.save(assignment);
    }));
}

// Signs as operator1, whoever is logged in. The reading must already be stored under `logid`,
// because the digest handed to the dialog is looked up by that id.
void signThroughTheDialog(const QString &logid)
{
    const SystemUser signer = storedUser(u"operator1"_s);
    Constants::getInstance()->setSignUser(signer);
    ModalScript script;
    // Set before showWithUser(), which opens the window and returns once it is closed; the handler
    // works the dialog in between.
    script.onWindow = [](QVBaseWindowController &window) {
        auto &dialog = static_cast<QVSignListSelectWndController &>(window);
        // Row 0 is "批准", the one meaning prepareSigner() assigns. Without a selected row the
        // define button only asks for one and nothing is signed.
        dialog.signTableView()->selectRow(0);
        dialog.defineButtonClick();
    };
    QVERIFY(QVSignListSelectWndController::showWithUser(signer, logid, StoredReadings::shownDigest(logid)));
}

} // namespace

// Each test makes its own StoreTestProfile, and the row counts below rely on starting without
// signatures from another test.
class TestSignatureManifestation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void signatureTravelsWithTheDataSet()
    {
        // Held by pointer so that the profile can be ended and replaced halfway through the test.
        auto profile = std::make_unique<StoreTestProfile>();
        storeComplianceUsers();
        QVERIFY(ComplianceMode::switchOn());
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        prepareSigner();
        const DevicePtr device = ReportFixtures::usbReading(10);
        // The id has to be set first: storing, signing and listing all find the reading by it.
        device->logid = u"LOG-SIGNED"_s;
        StoredReadings::store(*device->logid, *device);
        signThroughTheDialog(*device->logid);

        // This row is the reference for the rest of the test: its time is what the list, both
        // reports and the imported copy are compared with.
        const QList<DeviceLabel> stored = LocalStore::shared().findAll<DeviceLabel>().value;
        QCOMPARE(stored.size(), 1);
        QVERIFY(stored.first().createTime);
        // The reports are compared with the DisplayDates text, the list with format(), so a change
        // to one format need not touch the other's checks.
        const QString shownTime = DisplayDates().text(stored.first().createTime);
        // contains() is true for an empty string, so without this check a missing time would pass
        // in the PDF loop below.
        QVERIFY(!shownTime.isEmpty());

        QVSignListViewController list;
        // The test has not added the signature to `device`; the signing got only the id and the
        // digest, so the row has to come from the store.
        list.setDevice(device);
        QCOMPARE(list.model()->rowCount(), 1);
        QCOMPARE(list.model()->index(0, SignatureListModel::Name).data().toString(), u"Bo"_s);
        QCOMPARE(list.model()->index(0, SignatureListModel::Label).data().toString(), u"批准"_s);
        QCOMPARE(list.model()->index(0, SignatureListModel::CreateTime).data().toString(),
                 format(*stored.first().createTime));

        // Removed with its contents at the end of the test, so it also serves the reports of the
        // imported reading.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"report.pdf"_s);
        PDFCreator creator;
        QVERIFY2(creator.exportPDF(pdf, false, *device, ReportFixtures::graphPicture(), device->RecordList),
                 qPrintable(creator.errorString()));
        const QString pdfText = PdfInspection::text(pdf);
        for (const QString &shown : {u"operator1"_s, u"Bo"_s, u"批准"_s, shownTime})
            QVERIFY2(pdfText.contains(shown), qPrintable(shown + u" missing in the PDF report"_s));

        const QString xlsx = dir.filePath(u"report.xlsx"_s);
        QString error;
        QVERIFY2(ExcelCreator().exportXls(xlsx, false, false, *device, ReportFixtures::graphPicture(), device->RecordList,
                                          &error),
                 qPrintable(error));
        const std::optional<XlsxReader::Workbook> book = XlsxReader::read(xlsx, &error);
        QVERIFY2(book, qPrintable(error));
        const XlsxReader::Sheet *signatures = book->sheet(u"签名信息"_s);
        QVERIFY(signatures);
        // The first signature stands in row 2: B is the user name, C the name, D the meaning and E
        // the time.
        QCOMPARE(signatures->text(u"B2"_s), u"operator1"_s);
        QCOMPARE(signatures->text(u"C2"_s), u"Bo"_s);
        QCOMPARE(signatures->text(u"D2"_s), u"批准"_s);
        QCOMPARE(signatures->text(u"E2"_s), shownTime);

        // Exported while the first profile still exists. The JSON is held by value, so it outlasts
        // the reset below.
        const std::optional<QJsonObject> csf = QVCommonFileCreator().exportDocument(*device, &error);
        QVERIFY2(csf, qPrintable(error));

        // Another installation imports the file.
        Constants::getInstance()->setCurrentUser(std::nullopt);
        // Emptied before the new one is made. Assigning alone would build the second profile while
        // the first still exists and destroy the first afterwards, so the old one's teardown would
        // follow the new one's setup.
        profile.reset();
        profile = std::make_unique<StoreTestProfile>();
        const std::shared_ptr<Device> imported = QVCommonFileCreator().convertToModelWithDictionary(QJsonValue(*csf), &error);
        QVERIFY2(imported, qPrintable(error));
        const QList<DeviceLabel> carried = LocalStore::shared().findAll<DeviceLabel>().value;
        // The conversion itself stores the signatures. Nothing was signed under the new profile,
        // so this one row came from the file.
        QCOMPARE(carried.size(), 1);
        QCOMPARE(carried.first().logid, *imported->logid);
        QCOMPARE(carried.first().username, u"operator1"_s);
        QCOMPARE(carried.first().name, u"Bo"_s);
        QCOMPARE(carried.first().label, u"批准"_s);
        // Compared in whole seconds, so a lost fraction of a second does not fail the test.
        QCOMPARE(carried.first().createTime->toSecsSinceEpoch(), stored.first().createTime->toSecsSinceEpoch());
        QVSignListViewController importedList;
        importedList.setDevice(imported);
        QCOMPARE(importedList.model()->rowCount(), 1);
        QCOMPARE(importedList.model()->index(0, SignatureListModel::Name).data().toString(), u"Bo"_s);
        QCOMPARE(importedList.model()->index(0, SignatureListModel::CreateTime).data().toString(), format(*carried.first().createTime));
        // Made on another installation: shown as imported wherever it appears (the reports
        // carry signatures in compliance mode).
        QVERIFY(ComplianceMode::switchOn());
        // The mark is added after the name and a space; the list and the spreadsheet must show the
        // same text.
        const QString importedSigner = u"operator1 "_s + ImportedMark::mark();
        QCOMPARE(importedList.model()->index(0, SignatureListModel::Username).data().toString(), importedSigner);
        const QString importedPdf = dir.filePath(u"imported.pdf"_s);
        QVERIFY2(creator.exportPDF(importedPdf, false, *imported, ReportFixtures::graphPicture(), imported->RecordList),
                 qPrintable(creator.errorString()));
        QVERIFY(PdfInspection::text(importedPdf).contains(ImportedMark::mark()));
        const QString importedXlsx = dir.filePath(u"imported.xlsx"_s);
        QVERIFY2(ExcelCreator().exportXls(importedXlsx, false, false, *imported, ReportFixtures::graphPicture(),
                                          imported->RecordList, &error),
                 qPrintable(error));
        const std::optional<XlsxReader::Workbook> importedBook = XlsxReader::read(importedXlsx, &error);
        QVERIFY2(importedBook, qPrintable(error));
        QVERIFY(importedBook->sheet(u"签名信息"_s));
        QCOMPARE(importedBook->sheet(u"签名信息"_s)->text(u"B2"_s), importedSigner);
    }

    // A reading stored and signed here, exported, signed again and its file imported here
    // again: the list shows both signatures, as made here (unmarked), the later one too,
    // and learns of one made while it shows the imported reading. Its file with one value
    // changed is another reading: the list shows the one signature the file carries, marked
    // imported, and none of the stored reading's.
    void reimportedReadingListsTheStoresSignatures_data()
    {
        QTest::addColumn<bool>("forged");
        QTest::newRow("its own file") << false;
        QTest::newRow("one value changed") << true;
    }
    void reimportedReadingListsTheStoresSignatures()
    {
        QFETCH(bool, forged);
        StoreTestProfile profile;
        storeComplianceUsers();
        QVERIFY(ComplianceMode::switchOn());
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        prepareSigner();
        const DevicePtr device = ReportFixtures::usbReading(10);
        device->logid = u"LOG-SIGNED"_s;
        DeviceLog log;
        log.logid = *device->logid;
        // The archived reading is stored under the same id the exported file carries, which is
        // what lets the import below meet it again.
        log.data = Device::archivedData(*device);
        QVERIFY(LocalStore::shared().save(log));
        signThroughTheDialog(*device->logid);
        QString error;
        // Exported between the two signatures: the file carries the first only, while the store
        // will hold two.
        std::optional<QJsonObject> csf = QVCommonFileCreator().exportDocument(*device, &error);
        QVERIFY2(csf, qPrintable(error));
        if (forged) {
            // toArray() and toObject() return copies, so the changed record has to be put back
            // into the array and the array into the document. Leaving out either step would export
            // the file unchanged.
            QJsonArray records = csf->value(u"Records"_s).toArray();
            QJsonObject record = records.at(2).toObject();
            record.insert(u"P1"_s, 4.5);
            records.replace(2, record);
            csf->insert(u"Records"_s, records);
        }
        DeviceLabel later;
        later.logid = *device->logid;
        later.username = u"operator1"_s;
        later.name = u"Bo"_s;
        later.label = u"审核"_s;
        // A minute ahead, so that it sorts after the signature just made through the dialog.
        later.createTime = QDateTime::currentDateTime().addSecs(60);
        later.imported = false;
        // Bound to the digest of the stored reading, as a signature made on it would be; one bound
        // to other data would not count as this reading's.
        later.digest = SignatureBinding::ofReading(StoredReadings::shownDigest(*device->logid), *device->logid);
        QVERIFY(LocalStore::shared().save(later));

        const std::shared_ptr<Device> imported = QVCommonFileCreator().convertToModelWithDictionary(QJsonValue(*csf), &error);
        QVERIFY2(imported, qPrintable(error));
        // Selects the list's handling of a reading opened from a file, where the store's
        // signatures under its id come before those the file carries.
        imported->fromDataFile = true;
        QVSignListViewController list;
        list.setDevice(imported);
        // Reads the model anew at each call, as "user|meaning", so it serves both before and after
        // the third signing.
        const auto listed = [&list] {
            QStringList rows;
            for (int row = 0; row < list.model()->rowCount(); ++row)
                rows.append(list.model()->index(row, SignatureListModel::Username).data().toString() + u'|'
                            + list.model()->index(row, SignatureListModel::Label).data().toString());
            return rows;
        };
        if (forged) {
            QCOMPARE(listed(), (QStringList{u"operator1 "_s + ImportedMark::mark() + u"|批准"_s}));
            // The changed file must not share the stored id, or its signature would land among
            // those of the stored reading.
            QVERIFY(imported->logid != device->logid);
            // The stored reading keeps its two; the file's one is kept under the file's id.
            QCOMPARE(LocalStore::shared().count<DeviceLabel>(StoreQuery::byAttribute(u"logid"_s, *device->logid)).value, 2);
            // Two of the stored reading plus one carried by the file.
            QCOMPARE(LocalStore::shared().count<DeviceLabel>().value, 3);
            return;
        }
        QCOMPARE(listed(), (QStringList{u"operator1|批准"_s, u"operator1|审核"_s}));
        // Still two: importing the file again adds no second row for the signature it carries.
        QCOMPARE(LocalStore::shared().count<DeviceLabel>().value, 2);

        signThroughTheDialog(*device->logid);
        // The list reloads only once events are handled, so the count is polled: 2 + 1 = 3.
        QTRY_COMPARE_WITH_TIMEOUT(list.model()->rowCount(), 3, TestSupport::kPatienceMs);
        QVERIFY(!listed().join(u' ').contains(ImportedMark::mark()));
    }

    // A hand-edited file lists its signatures newest first, one of them twice, and one that
    // names another data set. The list, the PDF report and the spreadsheet show the data
    // set's own, each once, oldest first; the store keeps them under this data set only.
    void importedSignaturesOldestFirstOnce()
    {
        StoreTestProfile profile;
        QVERIFY(ComplianceMode::switchOn());
        QFile file(TestSupport::testDataPath(u"data/files/signatures-hand-edited.json"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString error;
        const std::shared_ptr<Device> imported =
            QVCommonFileCreator().convertToModelWithDictionary(QJsonDocument::fromJson(file.readAll()).object(), &error);
        QVERIFY2(imported, qPrintable(error));
        // The file has them the other way round, so neither the store nor the reports can pass by
        // keeping the file's order.
        const QStringList oldestFirst{u"FirstSigner"_s, u"SecondSigner"_s, u"ThirdSigner"_s};

        QStringList stored;
        // Not filtered by id, so a signature kept for the other data set would turn up here too.
        // The query does the sorting, so this checks which rows are stored and how often, not the
        // order they were saved in.
        for (const DeviceLabel &signature :
             LocalStore::shared().findAll<DeviceLabel>(StoreQuery().orderBy(u"createTime"_s)).value) {
            // Not stored here, the reading took an id of its own, and so do its signatures.
            QCOMPARE(signature.logid, *imported->logid);
            stored.append(signature.name);
        }
        QCOMPARE(stored, oldestFirst);

        QVSignListViewController list;
        list.setDevice(imported);
        QStringList listed;
        for (int row = 0; row < list.model()->rowCount(); ++row)
            listed.append(list.model()->index(row, SignatureListModel::Name).data().toString());
        // Nothing is sorted here, so the order is the list's own.
        QCOMPARE(listed, oldestFirst);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"imported.pdf"_s);
        PDFCreator creator;
        QVERIFY2(creator.exportPDF(pdf, false, *imported, ReportFixtures::graphPicture(), imported->RecordList),
                 qPrintable(creator.errorString()));
        const QString pdfText = PdfInspection::text(pdf);
        QVERIFY2(!pdfText.contains(u"ForeignSigner"_s), qPrintable(pdfText));
        // A signature printed twice would count 2.
        QCOMPARE(pdfText.count(u"SecondSigner"_s), 1);
        // indexOf() gives -1 for a missing text, and -1 is smaller than any position, so a report
        // without the first name would pass the first comparison. The last condition rules that
        // out, and the other two names are then found as well, since their positions must be
        // greater still.
        QVERIFY2(pdfText.indexOf(oldestFirst.at(0)) < pdfText.indexOf(oldestFirst.at(1))
                     && pdfText.indexOf(oldestFirst.at(1)) < pdfText.indexOf(oldestFirst.at(2))
                     && pdfText.indexOf(oldestFirst.at(0)) >= 0,
                 qPrintable(pdfText));

        const QString xlsx = dir.filePath(u"imported.xlsx"_s);
        QVERIFY2(ExcelCreator().exportXls(xlsx, false, false, *imported, ReportFixtures::graphPicture(),
                                          imported->RecordList, &error),
                 qPrintable(error));
        const std::optional<XlsxReader::Workbook> book = XlsxReader::read(xlsx, &error);
        QVERIFY2(book, qPrintable(error));
        const XlsxReader::Sheet *signatures = book->sheet(u"签名信息"_s);
        QVERIFY(signatures);
        // Three signatures fill rows 2 to 4, oldest at the top.
        QCOMPARE((QStringList{signatures->text(u"C2"_s), signatures->text(u"C3"_s), signatures->text(u"C4"_s)}),
                 oldestFirst);
        // Row 5 would hold a fourth signature, either the repeated one or the one naming another
        // data set. An empty cell text equals QString(), whether null or just empty.
        QCOMPARE(signatures->text(u"C5"_s), QString());
    }
};

CORVANE_TEST_MAIN(TestSignatureManifestation)
#include "tst_signaturemanifestation.moc"
