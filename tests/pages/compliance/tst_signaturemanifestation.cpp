// A signature made through the signing dialog shows the signer's name, the time and the
// meaning wherever the data set goes: its signature list, its PDF report, its spreadsheet,
// and a CSF file exported and imported into another installation.

#include "reports/pdf/PdfInspection.h"
#include "reports/pdf/ReportFixtures.h"
#include "reports/xlsx/XlsxReader.h"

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
#include "support/TestSupport.h"

#include "support/ComplianceTestSupport.h"
#include "support/SuiteMain.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// operator1 ("Bo") may sign, with the one meaning "批准".
void prepareSigner()
{
    QVERIFY(LocalStore::shared().saveAndWait([](StoreContext &ctx) {
        std::optional<SystemUser> user = ctx.findFirst<SystemUser>(u"username"_s, u"operator1"_s);
        user->initFlag = 1;
        user->authority = 2;
        SignLabel meaning{{}, u"批准"_s, u"id-approve"_s};
        UserSign assignment{{}, u"operator1"_s, u"id-approve"_s, {}, {}};
        return ctx.save(*user) && ctx.save(meaning) && ctx.save(assignment);
    }));
}

void signThroughTheDialog(const QString &logid)
{
    const SystemUser signer = storedUser(u"operator1"_s);
    Constants::getInstance()->setSignUser(signer);
    ModalScript script;
    script.onWindow = [](QVBaseWindowController &window) {
        auto &dialog = static_cast<QVSignListSelectWndController &>(window);
        dialog.signTableView()->selectRow(0);
        dialog.defineButtonClick();
    };
    QVERIFY(QVSignListSelectWndController::showWithUser(signer, logid));
}

} // namespace

class TestSignatureManifestation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void signatureTravelsWithTheDataSet()
    {
        auto profile = std::make_unique<StoreTestProfile>();
        storeComplianceUsers();
        QVERIFY(ComplianceMode::switchOn());
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        prepareSigner();
        const DevicePtr device = ReportFixtures::usbReading(10);
        device->logid = u"LOG-SIGNED"_s;
        signThroughTheDialog(*device->logid);

        const QList<DeviceLabel> stored = LocalStore::shared().findAll<DeviceLabel>().value;
        QCOMPARE(stored.size(), 1);
        QVERIFY(stored.first().createTime);
        const QString shownTime = DisplayDates().text(stored.first().createTime);
        QVERIFY(!shownTime.isEmpty());

        QVSignListViewController list;
        list.setDevice(device);
        QCOMPARE(list.model()->rowCount(), 1);
        QCOMPARE(list.model()->index(0, SignatureListModel::Name).data().toString(), u"Bo"_s);
        QCOMPARE(list.model()->index(0, SignatureListModel::Label).data().toString(), u"批准"_s);
        QCOMPARE(list.model()->index(0, SignatureListModel::CreateTime).data().toString(),
                 format(*stored.first().createTime));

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
        QCOMPARE(signatures->text(u"B2"_s), u"operator1"_s);
        QCOMPARE(signatures->text(u"C2"_s), u"Bo"_s);
        QCOMPARE(signatures->text(u"D2"_s), u"批准"_s);
        QCOMPARE(signatures->text(u"E2"_s), shownTime);

        const std::optional<QJsonObject> csf = QVCommonFileCreator().exportDocument(*device, &error);
        QVERIFY2(csf, qPrintable(error));

        // Another installation imports the file.
        Constants::getInstance()->setCurrentUser(std::nullopt);
        profile.reset();
        profile = std::make_unique<StoreTestProfile>();
        const std::shared_ptr<Device> imported = QVCommonFileCreator().convertToModelWithDictionary(QJsonValue(*csf), &error);
        QVERIFY2(imported, qPrintable(error));
        const QList<DeviceLabel> carried = LocalStore::shared().findAll<DeviceLabel>().value;
        QCOMPARE(carried.size(), 1);
        QCOMPARE(carried.first().logid, *imported->logid);
        QCOMPARE(carried.first().username, u"operator1"_s);
        QCOMPARE(carried.first().name, u"Bo"_s);
        QCOMPARE(carried.first().label, u"批准"_s);
        QCOMPARE(carried.first().createTime->toSecsSinceEpoch(), stored.first().createTime->toSecsSinceEpoch());
        QVSignListViewController importedList;
        importedList.setDevice(imported);
        QCOMPARE(importedList.model()->rowCount(), 1);
        QCOMPARE(importedList.model()->index(0, SignatureListModel::Name).data().toString(), u"Bo"_s);
        QCOMPARE(importedList.model()->index(0, SignatureListModel::CreateTime).data().toString(), format(*carried.first().createTime));
        // Made on another installation: shown as imported wherever it appears (the reports
        // carry signatures in compliance mode).
        QVERIFY(ComplianceMode::switchOn());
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
};

CORVANE_TEST_MAIN(TestSignatureManifestation)
#include "tst_signaturemanifestation.moc"
