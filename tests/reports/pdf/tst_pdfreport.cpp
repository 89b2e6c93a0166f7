// The data report and the audit-trail PDF as documents: protection, page sequence and page
// numbering, and what happens when an export cannot be completed.

#include "PdfInspection.h"
#include "ReportFixtures.h"

#include "foundation/store/SignatureBinding.h"
#include "foundation/ComplianceMode.h"
#include "foundation/Constants.h"
#include "foundation/store/LocalStore.h"
#include "reports/pdf/PDFCreator.h"
#include "reports/pdf/PdfPagePlan.h"
#include "reports/files/ReadingFingerprint.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

using namespace ReportFixtures;
using namespace Qt::StringLiterals;
namespace Inspect = PdfInspection;

namespace {

// The entries are numbered from 1 in both user name and detail, so a test can tell from the page
// text which ones were listed: a count of 3 gives user1 to user3. The default operation 25 is the
// one auditTrail() finds printed as "导出数据".
QList<UserLog> pdfAuditEntries(int count, const QString &loginid, int opttype = 25)
{
    QList<UserLog> list;
    for (int i = 0; i < count; ++i) {
        UserLog e;
        e.username = QStringLiteral("user%1").arg(i + 1);
        e.opttype = qint16(opttype);
        e.type = 1;
        e.detail = QStringLiteral("detail-%1").arg(i + 1);
        // One second between entries gives each a distinct time, so their order by time is
        // unambiguous.
        e.createTime = at(2, 9, 0).addSecs(i);
        e.loginid = loginid;
        list.append(e);
    }
    return list;
}

// `count` signatures made here on `reading`, stored under its id (it is stored there first,
// once), or under `logid` on a reading not stored here.
void storeSignatures(int count, const QString &logid, const Device *reading = nullptr)
{
    // Stays empty when no reading is given, so such signatures carry no digest. A failed QVERIFY
    // in this helper returns from the helper alone: the test is recorded as failed, but its caller
    // runs on.
    QByteArray digest;
    if (reading) {
        // A second call for the same logid finds the stored reading and does not save it twice.
        // This happens ahead of the loop below, so a count of 0 still stores the reading.
        if (!LocalStore::shared().count<DeviceLog>(StoreQuery::byAttribute(QStringLiteral("logid"), logid)).value) {
            DeviceLog stored;
            stored.logid = logid;
            stored.data = Device::archivedData(*reading);
            QVERIFY(LocalStore::shared().save(stored));
        }
        // The digest covers the reading as it is now together with its logid. Callers therefore
        // set the logid and finish changing the reading before they call; changes made afterwards
        // are differences from what was signed.
        digest = SignatureBinding::ofReading(ReadingFingerprint::signedDigest(*reading), logid);
    }
    for (int i = 0; i < count; ++i) {
        DeviceLabel s;
        s.logid = logid;
        s.digest = digest;
        s.label = QStringLiteral("审核");
        s.username = QStringLiteral("signer%1").arg(i + 1);
        s.name = QStringLiteral("Signer %1").arg(i + 1);
        // Saved newest first: the report lists them oldest first all the same.
        s.createTime = at(3, 10, 0).addSecs(count - i);
        QVERIFY(LocalStore::shared().save(s));
    }
}

// The entries of one call share a loginid, the key by which a report picks the run it lists. Calls
// with different ids therefore put separate runs side by side in one store, each starting again at
// user1.
void storeAuditEntries(int count, const QString &loginid)
{
    for (UserLog e : pdfAuditEntries(count, loginid))
        QVERIFY(LocalStore::shared().save(e));
}

} // namespace

// Each case exports real documents into a temporary folder and reads them back with outside tools
// or the Inspect helpers, so the checks cover the finished file rather than the drawing calls. The
// exception is pagePlan(), which checks the page arithmetic alone. Settings and store come from
// m_profile, which is replaced for every data row.
class tst_PdfReport : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, ahead of the first init(), so the application exists before any profile is built.
    void initTestCase() { TestSupport::initTestApplication(); }
    // Every case starts with its own settings and store, the compliance mode off.
    void init() { m_profile = std::make_unique<StoreTestProfile>(); }
    // Qt Test calls this after every data row, failed ones included. Dropping the profile here
    // matters because the assignment in init() builds the new profile before it releases an old
    // one, and two would then exist at once.
    void cleanup() { m_profile.reset(); }

    // AES-256 with the fixed owner password; the logger's password opens the document only
    // when it is enabled and not empty; copying is refused in every document.
    void protection_data()
    {
        // The password counts as needed in just the rows where the switch is 1 and the text is not
        // empty. The third row separates the two conditions: switched on with an empty password,
        // the report opens without one.
        QTest::addColumn<bool>("auditTrail");
        QTest::addColumn<int>("passwordEnable");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("needsPassword");
        QTest::newRow("report, password off") << false << 0 << "1234" << false;
        QTest::newRow("report, password on") << false << 1 << "1234" << true;
        QTest::newRow("report, password on but empty") << false << 1 << "" << false;
        QTest::newRow("audit trail, password on") << true << 1 << "5678" << true;
        QTest::newRow("audit trail, password off") << true << 0 << "5678" << false;
    }
    // Exports one document of the requested kind, then questions it through qpdf and pdfinfo. The
    // password settings are put on the device before the export, since both kinds of document take
    // them from there.
    void protection()
    {
        QFETCH(bool, auditTrail);
        QFETCH(int, passwordEnable);
        QFETCH(QString, password);
        QFETCH(bool, needsPassword);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("protected.pdf"));
        const DevicePtr device = usbReading();
        device->config->isPasswordEnable = passwordEnable;
        device->config->Password = password;
        PDFCreator creator;
        // The audit trail gets the device for its password; its entries come from the list that is
        // passed in, not from the store.
        const bool written = auditTrail
                                 ? creator.exportPDFLogWithDevice(device.get(), pdf, at(2, 9, 0), pdfAuditEntries(3, "r"))
                                 : creator.exportPDF(pdf, false, *device, graphPicture(), device->RecordList);
        QVERIFY2(written, qPrintable(creator.errorString()));

        // With --check qpdf reads the whole structure. It exits with 0 only when it has neither
        // errors nor warnings, so a file that is merely repairable fails here too.
        const auto check = Inspect::run(QStringLiteral("qpdf"),
                                        {QStringLiteral("--check"), QStringLiteral("--password=") + Inspect::owner(), pdf});
        QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));
        const QString encryption = Inspect::run(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"),
                                                                          QStringLiteral("--password=") + Inspect::owner(),
                                                                          pdf})
                                       .out;
        // Revision 6 of the standard security handler is the one that uses AES-256 as defined in
        // PDF 2.0.
        QVERIFY2(encryption.contains(QStringLiteral("R = 6")), qPrintable(encryption));
        // Shows that the password was accepted as the owner's. A document that opens with an empty
        // user password would be readable with a wrong one as well, so opening it proves nothing.
        QVERIFY2(encryption.contains(QStringLiteral("Supplied password is owner password")), qPrintable(encryption));
        QVERIFY2(encryption.contains(QStringLiteral("extract for any purpose: not allowed")), qPrintable(encryption));

        // For --requires-password, exit code 0 means that another password is needed, 2 that the
        // file is not encrypted, and 3 that it is encrypted but opens with what was supplied, here
        // nothing. Expecting 3 for the open documents thus also proves that they are encrypted.
        const int status = Inspect::run(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), pdf}).exitCode;
        QCOMPARE(status, needsPassword ? 0 : 3);
        if (needsPassword) {
            // The same question with the logger's password supplied: 3 now says that this password
            // opens the document.
            const auto opened = Inspect::run(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"),
                                                                      QStringLiteral("--password=") + password, pdf});
            QCOMPARE(opened.exitCode, 3);
        }

        // The report names the program that made it; the audit trail carries no information.
        const QString info = Inspect::run(QStringLiteral("pdfinfo"), {QStringLiteral("-opw"), Inspect::owner(), pdf}).out;
        // One comparison covers both kinds: the creator line must be there for a report and must
        // be missing for an audit trail.
        QCOMPARE(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+CorvaneLog v" CORVANE_VERSION))),
                 !auditTrail);
        QVERIFY2(!info.contains(QStringLiteral("Producer:")), qPrintable(info));
    }

    // A record page holds 355 records, a signature page and an audit page 40 lines each, and the
    // summary is page 1. For 10 records, 41 signatures and 81 entries that makes 1 + 1 + 2 + 3 = 7
    // pages, with signatures from page 3 and audit entries from page 5.
    void pagePlan_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("signatures");
        QTest::addColumn<int>("audit");
        QTest::addColumn<int>("recordPages");
        QTest::addColumn<int>("firstSignaturePage");
        QTest::addColumn<int>("firstAuditPage");
        QTest::addColumn<int>("total");
        // A section without pages still has a first page number, the one it would start on. With
        // nothing to list both sections would start on page 2, one past the total of 1.
        QTest::newRow("nothing") << 0 << 0 << 0 << 0 << 2 << 2 << 1;
        QTest::newRow("355 records") << 355 << 0 << 0 << 1 << 3 << 3 << 2;
        QTest::newRow("356 records") << 356 << 0 << 0 << 2 << 4 << 4 << 3;
        // 281 full pages hold 99,755 records; the remaining 245 need page 282.
        QTest::newRow("100,000 records") << 100000 << 0 << 0 << 282 << 284 << 284 << 283;
        QTest::newRow("40 signatures") << 10 << 40 << 0 << 1 << 3 << 4 << 3;
        QTest::newRow("41 signatures, 81 entries") << 10 << 41 << 81 << 1 << 3 << 5 << 7;
        QTest::newRow("audit only") << 356 << 0 << 1 << 2 << 4 << 4 << 4;
    }
    void pagePlan()
    {
        QFETCH(int, records);
        QFETCH(int, signatures);
        QFETCH(int, audit);
        const PdfPagePlan plan = PdfPagePlan::forCounts(records, signatures, audit);
        // QTEST looks the column up under the type of its first argument, so the casts have to
        // match the int the columns were declared with.
        QTEST(int(plan.recordPages), "recordPages");
        QTEST(int(plan.firstSignaturePage()), "firstSignaturePage");
        QTEST(int(plan.firstAuditPage()), "firstAuditPage");
        QTEST(int(plan.total()), "total");
    }

    // The documents themselves: kinds of pages in order, and every footer "k/T" with the
    // file name. Signatures and audit entries appear only in compliance mode.
    void pageSequence_data()
    {
        // One letter stands for one page, so the length of "kinds" is also the expected page
        // count.
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("compliance");
        QTest::addColumn<int>("signatures");
        QTest::addColumn<int>("audit");
        QTest::addColumn<QString>("kinds"); // S summary, R records, G signatures, A audit
        QTest::newRow("0 records") << 0 << false << 0 << 0 << "S";
        QTest::newRow("355 records") << 355 << false << 0 << 0 << "SR";
        QTest::newRow("356 records") << 356 << false << 0 << 0 << "SRR";
        // The signatures and entries are stored all the same; 41 signatures would fill two pages
        // if the report looked at them.
        QTest::newRow("compliance off ignores stored entries") << 10 << false << 41 << 5 << "SR";
        QTest::newRow("no signature: audit follows records") << 10 << true << 0 << 3 << "SRA";
        QTest::newRow("40 signatures") << 10 << true << 40 << 1 << "SRGA";
        QTest::newRow("41 signatures") << 0 << true << 41 << 41 << "SGGAA";
    }
    // Fills the store with what the report should list and with similar data it should not,
    // exports, and compares each page with its letter in "kinds".
    void pageSequence()
    {
        QFETCH(int, records);
        QFETCH(bool, compliance);
        QFETCH(int, signatures);
        QFETCH(int, audit);
        QFETCH(QString, kinds);
        if (compliance)
            QVERIFY(ComplianceMode::switchOn());
        const DevicePtr device = usbReading(records);
        // Set before the signatures are made, because their digest includes this id and the report
        // finds them under it.
        device->logid = QStringLiteral("log-1");
        storeSignatures(signatures, *device->logid, device.get());
        // These belong to a different reading. If they leaked in, the row without signatures would
        // gain a signature page, and the row with 40 would spill onto a second one.
        storeSignatures(2, QStringLiteral("another data set"));
        // A reading of this run lists this run's audit entries.
        storeAuditEntries(audit, Constants::getInstance()->loginid());
        storeAuditEntries(2, QStringLiteral("another run"));

        QTemporaryDir dir;
        // No file name is set on the creator, so the footer must take it from the destination
        // path, space included.
        const QString pdf = dir.filePath(QStringLiteral("trip 7.pdf"));
        PDFCreator creator;
        QVERIFY2(creator.exportPDF(pdf, false, *device, graphPicture(), device->RecordList),
                 qPrintable(creator.errorString()));

        const QStringList pages = Inspect::pages(pdf);
        // Has to come before the loop: QCOMPARE leaves the test on a mismatch, which keeps
        // kinds.at(i) below within range.
        QCOMPARE(pages.size(), kinds.size());
        QCOMPARE(Inspect::pageCount(pdf), kinds.size());
        const QString total = QString::number(kinds.size());
        for (int i = 0; i < pages.size(); ++i) {
            const QString &page = pages.at(i);
            QVERIFY2(page.contains(QStringLiteral("%1/%2").arg(i + 1).arg(total)), qPrintable(page));
            QVERIFY2(page.contains(QStringLiteral("文件名:trip 7.pdf")), qPrintable(page));
            const QChar kind = kinds.at(i);
            // Each heading is checked in both directions, present on its own kind of page and
            // absent from the others. A record page must therefore show none of the three.
            QCOMPARE(page.contains(QStringLiteral("数据报告")), kind == u'S');
            QCOMPARE(page.contains(QStringLiteral("签名信息")), kind == u'G');
            QCOMPARE(page.contains(QStringLiteral("审计信息")), kind == u'A');
        }
        QVERIFY(!Inspect::text(pdf).contains(QStringLiteral("another")));
        if (kinds.count(u'G') > 1) {
            // Numbering runs on across pages, oldest signature first.
            const int second = kinds.indexOf(u'G') + 1;
            QVERIFY(pages.at(second).contains(QStringLiteral("41")));
            QVERIFY(pages.at(second).contains(QStringLiteral("signer1")));
            QVERIFY(pages.at(second - 1).contains(QStringLiteral("signer41")));
        }
    }

    // A reader finds every Chinese heading of both documents as it was drawn, not a
    // look-alike code point of the same glyph ("长" as "⻓", "户" as "戶").
    void chineseHeadingsReadBack()
    {
        // Without compliance mode the report has no signature or audit pages, and their headings
        // could not be found.
        QVERIFY(ComplianceMode::switchOn());
        const DevicePtr device = usbReading(10);
        device->logid = QStringLiteral("log-1");
        storeSignatures(1, *device->logid, device.get());
        // The device has no loginid of its own set here, so the report lists the entries of the
        // current run.
        storeAuditEntries(1, Constants::getInstance()->loginid());
        QTemporaryDir dir;
        const QString report = dir.filePath(QStringLiteral("report.pdf"));
        const QString auditTrail = dir.filePath(QStringLiteral("audit.pdf"));
        PDFCreator creator;
        QVERIFY2(creator.exportPDF(report, false, *device, graphPicture(), device->RecordList),
                 qPrintable(creator.errorString()));
        QVERIFY2(creator.exportPDFLogWithDevice(device.get(), auditTrail, at(2, 9, 0), pdfAuditEntries(3, "r")),
                 qPrintable(creator.errorString()));

        // The audit table is drawn in both documents, so these headings are looked for in each;
        // the longer list below applies to the report alone.
        const QStringList tableHeadings = {QStringLiteral("用户名"), QStringLiteral("时间"), QStringLiteral("操作"),
                                           QStringLiteral("详情"), QStringLiteral("审计信息")};
        const QStringList reportHeadings = {QStringLiteral("数据报告"), QStringLiteral("设备信息"),
                                            QStringLiteral("行程描述"), QStringLiteral("配置信息"),
                                            QStringLiteral("报警"), QStringLiteral("报警延时"),
                                            QStringLiteral("报警类型"), QStringLiteral("超限时长"),
                                            QStringLiteral("超限次数"), QStringLiteral("报警状态"),
                                            QStringLiteral("统计信息"), QStringLiteral("标记时间"),
                                            QStringLiteral("序号"), QStringLiteral("真实姓名"),
                                            QStringLiteral("签注"), QStringLiteral("签名时间"),
                                            QStringLiteral("签名信息")};
        const QString reportText = Inspect::text(report);
        for (const QString &heading : reportHeadings + tableHeadings)
            QVERIFY2(reportText.contains(heading), qPrintable(heading + QStringLiteral(" missing in\n") + reportText));
        const QString auditText = Inspect::text(auditTrail);
        for (const QString &heading : tableHeadings)
            QVERIFY2(auditText.contains(heading), qPrintable(heading + QStringLiteral(" missing in\n") + auditText));
    }

    // A view of a signed reading stored here lists its signatures in the report and says
    // what it shows otherwise: the limits changed on screen, a filtered range with its
    // statistics recomputed. The note stays in the title band, right of the title.
    void viewOfASignedReadingSaysWhatDiffers_data()
    {
        QTest::addColumn<bool>("limitChanged");
        QTest::addColumn<bool>("filtered");
        // Each note is a fragment of the text expected on the signature page. The two fragments of
        // the filtered row belong to the remark about the whole reading, whose 40 records match
        // the reading built in the test.
        QTest::addColumn<QStringList>("notes");
        QTest::newRow("as stored") << false << false << QStringList{};
        QTest::newRow("a limit changed") << true << false << QStringList{u"显示的阈值不是签名时的阈值"_s};
        QTest::newRow("filtered") << false << true << QStringList{u"签名针对整份数据:从"_s, u"共40条记录"_s};
        QTest::newRow("both") << true << true
                              << QStringList{u"显示的阈值不是签名时的阈值"_s, u"签名针对整份数据:从"_s};
    }
    // Signs a stored reading, changes a copy of it the way the screen would, exports the copy, and
    // checks the wording and then the position of the notes.
    void viewOfASignedReadingSaysWhatDiffers()
    {
        QFETCH(bool, limitChanged);
        QFETCH(bool, filtered);
        QFETCH(QStringList, notes);
        QVERIFY(ComplianceMode::switchOn());
        const DevicePtr stored = usbReading(40);
        stored->logid = u"log-1"_s;
        // Signed before the copy is made and changed, so the digest stands for the untouched
        // reading.
        storeSignatures(2, *stored->logid, stored.get());
        const DevicePtr view = stored->copy();
        *view->config = *stored->config;
        DeviceDataRecordList list = stored->RecordList;
        // Adding to the present value ensures that the limit differs from the signed one; an unset
        // limit becomes 8.0 + 1.5 = 9.5.
        if (limitChanged)
            view->config->TempAlarmHigh1 = view->config->TempAlarmHigh1.value_or(8.0) + 1.5;
        if (filtered) {
            // Twelve records from index 10 on, that is the 11th to the 22nd of 40.
            list = stored->RecordList.mid(10, 12);
            // The view holds just the filtered records while its statistics are worked out again,
            // and then gets the whole list back. The export thus sees 40 records in the view,
            // statistics for 12, and the 12 themselves in "list".
            DeviceDataRecordList whole = std::exchange(view->RecordList, list);
            view->parseShadowDataAgain(false);
            view->RecordList = std::move(whole);
        }
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"view.pdf"_s);
        PDFCreator creator;
        QVERIFY2(creator.exportPDF(pdf, filtered, *view, graphPicture(), list), qPrintable(creator.errorString()));
        const QStringList pages = Inspect::pages(pdf);
        const auto signatures = std::find_if(pages.cbegin(), pages.cend(),
                                             [](const QString &page) { return page.contains(u"签名信息"_s); });
        QVERIFY(signatures != pages.cend());
        QVERIFY(signatures->contains(u"signer1"_s) && signatures->contains(u"signer2"_s));
        // A note may wrap and may be split by spaces in the extracted text, so line breaks and
        // spaces are removed here, and spaces from the expected note as well.
        QString flat = *signatures;
        flat.remove(u'\n').remove(u' ');
        for (const QString &note : notes)
            QVERIFY2(flat.contains(QString(note).remove(u' ')), qPrintable(note + u" missing in\n"_s + *signatures));
        // An unchanged view must carry neither remark, and with no note on the page there is no
        // position to measure.
        if (notes.isEmpty()) {
            QVERIFY(!flat.contains(u"签名针对整份数据"_s));
            QVERIFY(!flat.contains(u"显示的阈值"_s));
            return;
        }
        // In the band between the lines at 780 and 798 (a glyph box may reach past the line by
        // a hair), right of the title.
        const int page = int(signatures - pages.cbegin()) + 1;
        const QList<Inspect::Word> words = Inspect::words(pdf, page);
        const Inspect::Word title = Inspect::findWord(words, u"签名信息"_s);
        // Four characters are needed: the title and one of the notes both begin with "签名" and
        // differ only from the third character on.
        const Inspect::Word note = Inspect::findWord(words, notes.first().left(4));
        // A word that was not found comes back with empty text; its box would make the comparisons
        // below meaningless.
        QVERIFY(!title.text.isEmpty() && !note.text.isEmpty());
        QVERIFY2(note.left() > title.box.right(), qPrintable(u"%1 %2"_s.arg(note.left()).arg(title.box.right())));
        // Boxes are measured from the top of the page, which is 842 points high, so subtracting
        // turns a top edge into a height above the bottom: 46 becomes 796.
        QVERIFY2(note.bottomUp() >= 779 && 842.0 - note.box.top() <= 800,
                 qPrintable(u"%1 %2"_s.arg(note.bottomUp()).arg(842.0 - note.box.top())));
    }

    // Both runs have a user1 and a user2, but a user3 exists only in the current run, which has
    // three entries. Finding user2 without user3 shows that the reading's own loginid was used.
    void storedDataSetListsItsOwnRun()
    {
        QVERIFY(ComplianceMode::switchOn());
        storeAuditEntries(2, QStringLiteral("run-of-the-data-set"));
        storeAuditEntries(3, Constants::getInstance()->loginid());
        const DevicePtr device = usbReading(1);
        device->loginid = QStringLiteral("run-of-the-data-set");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        QVERIFY(PDFCreator().exportPDF(pdf, false, *device, graphPicture(), device->RecordList));
        // Audit entries come after every other kind of page, so the last page is the one to look
        // at.
        const QString audit = Inspect::pages(pdf).constLast();
        QVERIFY(audit.contains(QStringLiteral("user2")));
        QVERIFY(!audit.contains(QStringLiteral("user3")));
    }

    // 40 entries a page, numbered 1/T on; an operation the table lacks leaves its column
    // empty; an empty list is refused rather than written as a file without pages.
    void auditTrail()
    {
        QTemporaryDir dir;
        const QString one = dir.filePath(QStringLiteral("one.pdf"));
        const QString two = dir.filePath(QStringLiteral("two.pdf"));
        PDFCreator creator;
        // An audit trail needs no logger; without a device there is also no logger password to
        // apply.
        QVERIFY(creator.exportPDFLogWithDevice(nullptr, one, at(2, 9, 0), pdfAuditEntries(40, "r")));
        QList<UserLog> entries = pdfAuditEntries(41, "r");
        // Index 40 is the 41st entry and the only one on the second page. The operation text can
        // therefore be missing from that page only if this entry's column is empty.
        entries[40].opttype = 23; // no such operation
        QVERIFY(creator.exportPDFLogWithDevice(nullptr, two, at(2, 9, 0), entries));

        const QStringList onePages = Inspect::pages(one);
        QCOMPARE(onePages.size(), 1);
        QVERIFY(onePages.at(0).contains(QStringLiteral("1/1")));
        QVERIFY(onePages.at(0).contains(QStringLiteral("导出数据")));
        const QStringList twoPages = Inspect::pages(two);
        QCOMPARE(twoPages.size(), 2);
        QVERIFY(twoPages.at(0).contains(QStringLiteral("1/2")));
        QVERIFY(twoPages.at(1).contains(QStringLiteral("2/2")));
        QVERIFY(twoPages.at(1).contains(QStringLiteral("detail-41")));
        QVERIFY(!twoPages.at(1).contains(QStringLiteral("导出数据")));
        const auto created = Inspect::findWord(Inspect::words(two, 2), QStringLiteral("文件创建于:"));
        QVERIFY(!created.text.isEmpty());

        const QString empty = dir.filePath(QStringLiteral("empty.pdf"));
        // Refusing means three things here: the call returns false, a message is set, and no file
        // is left at the destination.
        QVERIFY(!creator.exportPDFLogWithDevice(nullptr, empty, at(2, 9, 0), {}));
        QVERIFY(!creator.errorString().isEmpty());
        QVERIFY(!QFile::exists(empty));
    }

    // A long file name is shortened in the middle so that the footer stays on the page; its
    // start and its extension still show.
    void longFileNameStaysOnThePage_data()
    {
        QTest::addColumn<bool>("languageZh");
        QTest::addColumn<QString>("name");
        QString chinese;
        // The phrase has 13 characters, so three rounds give 39, which are then cut to exactly 35.
        while (chinese.size() < 35)
            chinese += QStringLiteral("冷链温度记录上海至北京医药");
        chinese.truncate(35);
        QTest::newRow("35 Chinese characters") << true << chinese + QStringLiteral(".pdf");
        QTest::newRow("35 Chinese characters, other languages") << false << chinese + QStringLiteral(".pdf");
        // Four times 18 characters plus "Lyon.pdf" makes a name of 80 characters.
        QTest::newRow("long Latin name") << false << QStringLiteral("ColdChainShipment-").repeated(4) + QStringLiteral("Lyon.pdf");
    }
    void longFileNameStaysOnThePage()
    {
        QFETCH(bool, languageZh);
        QFETCH(QString, name);
        QVERIFY(ComplianceMode::switchOn());
        const DevicePtr device = usbReading(10);
        device->logid = QStringLiteral("log-1");
        // One signature is enough to give the report a third page, the signature page checked
        // below.
        storeSignatures(1, *device->logid, device.get());
        QTemporaryDir dir;
        const QString report = dir.filePath(QStringLiteral("report.pdf"));
        const QString trail = dir.filePath(QStringLiteral("trail.pdf"));
        PDFCreator creator;
        creator.setLanguageZh(languageZh);
        // The footer shows this name although the files are written as report.pdf and trail.pdf;
        // it stays in force for both exports.
        creator.setFileName(name);
        QVERIFY2(creator.exportPDF(report, false, *device, graphPicture(), device->RecordList),
                 qPrintable(creator.errorString()));
        QVERIFY(creator.exportPDFLogWithDevice(nullptr, trail, at(2, 9, 0), pdfAuditEntries(3, "r")));

        // Summary, records and signatures of the report; the one page of the audit trail.
        const QList<std::pair<QString, int>> pages{{report, 1}, {report, 2}, {report, 3}, {trail, 1}};
        for (const auto &[pdf, page] : pages) {
            QString footer;
            for (const Inspect::Word &word : Inspect::words(pdf, page)) {
                // Words more than 30 points above the bottom edge belong to the page body; what
                // remains is the footer.
                if (word.bottomUp() > 30)
                    continue;
                // The page is 595 points wide, so this keeps 15 points free at the right edge.
                QVERIFY2(word.box.right() <= 580, qPrintable(QStringLiteral("%1 ends at %2").arg(word.text).arg(word.box.right())));
                // The reader may split the footer into several words. They are joined without
                // spaces, so the checks below do not depend on where it splits.
                footer += word.text;
            }
            const qsizetype label = footer.indexOf(QStringLiteral("文件名:"));
            QVERIFY2(label >= 0, qPrintable(footer));
            // The label is four characters long, colon included, and the name has to start right
            // behind it.
            QVERIFY2(footer.mid(label + 4).startsWith(name.left(4)), qPrintable(footer));
            QVERIFY2(footer.endsWith(QStringLiteral(".pdf")), qPrintable(footer));
            // U+2026 is the ellipsis put in place of the removed middle. Requiring it shows that
            // the name really was shortened in every row.
            QVERIFY2(footer.contains(QChar(0x2026)), qPrintable(footer));
        }
    }

    // A report that cannot be written in full is reported as failed, and whatever was at
    // the destination before stays as it was.
    void failures()
    {
        QTemporaryDir dir;
        const DevicePtr device = usbReading();
        PDFCreator creator;

        const QString missingFolder = dir.filePath(QStringLiteral("no such folder/r.pdf"));
        QVERIFY(!creator.exportPDF(missingFolder, false, *device, graphPicture(), device->RecordList));
        QVERIFY(creator.errorString().contains(QStringLiteral("no such folder")));
        // The destination is the folder itself, which cannot be replaced by a file.
        QVERIFY(!creator.exportPDF(dir.path(), false, *device, graphPicture(), device->RecordList));

        const QString existing = dir.filePath(QStringLiteral("existing.pdf"));
        {
            // The inner scope closes the file, so its text is on disk before the export runs.
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier report");
        }
        // Compliance mode on, but the store cannot be read: signatures and audit entries
        // would be missing, so nothing is written.
        QVERIFY(ComplianceMode::switchOn());
        // Closed after the mode is switched on: with the mode off the report does not use stored
        // signatures and entries, and the unreadable store would not matter.
        LocalStore::shared().close();
        QVERIFY(!creator.exportPDF(existing, false, *device, graphPicture(), device->RecordList));
        QVERIFY(!creator.errorString().isEmpty());
        QFile f(existing);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("earlier report"));
        // Folders are not listed, so any leftover working file beside the destination would show
        // up as a second name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("existing.pdf")});

        // A picture that cannot be read only leaves the picture out.
        const QString noPicture = dir.filePath(QStringLiteral("no picture.pdf"));
        // The store was closed above, so the last part gets a new profile. The old one is released
        // first, so that the two never overlap.
        m_profile.reset();
        m_profile = std::make_unique<StoreTestProfile>();
        QVERIFY(creator.exportPDF(noPicture, false, *device, dir.filePath(QStringLiteral("missing.jpg")),
                                  device->RecordList));
        // The summary page is still complete enough to carry its statistics heading, so the
        // missing picture did not stop the drawing.
        QVERIFY(Inspect::text(noPicture, 1).contains(QStringLiteral("统计信息")));
    }

private:
    // Owns the settings and the store of the running case; null between cleanup() and the next
    // init().
    std::unique_ptr<StoreTestProfile> m_profile;
};

CORVANE_TEST_MAIN(tst_PdfReport)
#include "tst_pdfreport.moc"
