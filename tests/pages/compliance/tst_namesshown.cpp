// Two different names never look alike. A name that an earlier build stored with a character
// that is not seen (a direction override, a zero-width character, a joiner outside a word)
// shows that character as its code in every place the name appears: the users, rights and
// sign-meanings tabs, the login's list, the signing dialog, the signature list, the audit
// view, the data and audit PDFs, the workbook and file names. So does a space that could not
// be told from another or from none (a blank at an end, two blanks, a no-break or other space)
// wherever the name tells who acted or what was meant; running text that quotes it (messages,
// audit details, trip texts) keeps its spaces. The joiners that Persian words and emoji need
// are kept. So do the characters by which an earlier build's name passes for another: one that
// draws nothing (U+2800), a variation selector, a decomposed letter, a dot on an "i", a letter
// of another script. A new user name, full name or sign meaning holding such a character or
// space is refused, naming it, and so is one that looks like a stored name of its kind.

#include "reports/pdf/PdfInspection.h"
#include "reports/pdf/ReportFixtures.h"
#include "reports/xlsx/XlsxReader.h"

#include "cloud/RecordFolder.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/ComplianceMode.h"
#include "foundation/Constants.h"
#include "foundation/PlainText.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/compliance/NameRefusals.h"
#include "frame/compliance/PasswordDigest.h"
#include "frame/compliance/SignMeanings.h"
#include "pages/compliance/audit/AuditTrailModel.h"
#include "pages/compliance/audit/QVCFRLogViewController.h"
#include "pages/compliance/audit/QVCRFLogRightVC.h"
#include "pages/compliance/signing/QVSignListSelectWndController.h"
#include "pages/compliance/signing/QVSignListViewController.h"
#include "pages/compliance/signing/SignatureListModel.h"
#include "pages/compliance/tabs/QVAttachRightVC.h"
#include "pages/compliance/tabs/QVCFRAttachViewController.h"
#include "pages/compliance/tabs/QVCFRLimitViewController.h"
#include "pages/compliance/tabs/QVCFRUserViewController.h"
#include "pages/compliance/tabs/QVUserAndLimitRightVC.h"
#include "pages/compliance/tabs/QVUserInfoViewController.h"
#include "pages/compliance/tabs/UserListModel.h"
#include "pages/compliance/windows/QVLocalLoginWndController.h"
#include "pages/compliance/windows/QVSignLabelWndController.h"
#include "pages/compliance/windows/QVUserInfoDialogWndController.h"
#include "reports/pdf/PDFCreator.h"
#include "reports/xlsx/ExcelCreator.h"
#include "toolkit/QVComboBox.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/QVTableView.h"
#include "toolkit/QVTextField.h"
#include "toolkit/QVVerticalSecureTextField.h"
#include "support/StoreTestProfile.h"
#include "support/TestSupport.h"

#include "support/ComplianceTestSupport.h"
#include "support/SuiteMain.h"
#include "support/StoredReadings.h"
#include "foundation/store/SignatureBinding.h"

#include <QListWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kLogid = u"LOG-NAMES"_s;
const QString kRun = u"RUN-NAMES"_s;
const QString kMeaningId = u"ID-NAME"_s;
// Persian "I want", whose prefix is joined to the verb by a ZWNJ.
const QString kPersian = u"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"_s;
// "qa" and a woman technologist: woman, ZWJ, laptop.
const QString kEmoji = u"qa\U0001F469\u200D\U0001F4BB"_s;

// The names as an earlier build stored them, as they are shown as names, and as running text
// that quotes them shows them.
void storedNames()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("running");
    const auto same = [](const char *row, const QString &stored, const QString &shown) {
        QTest::newRow(row) << stored << shown << shown;
    };
    same("right-to-left override", u"\u202Eopall1"_s, u"〈U+202E〉opall1"_s);
    same("zero width at the end", u"opall1\u200B"_s, u"opall1〈U+200B〉"_s);
    same("joiner between Latin letters", u"opa\u200Dll1"_s, u"opa〈U+200D〉ll1"_s);
    same("isolate and override", u"\u2067\u202EevorppA"_s, u"〈U+2067〉〈U+202E〉evorppA"_s);
    same("a code typed", u"〈U+202E〉opall1"_s, u"〈U+3008〉U+202E〉opall1"_s);
    same("Persian with ZWNJ", kPersian, kPersian);
    same("emoji with ZWJ", kEmoji, kEmoji);
    same("one blank", u"opa ll1"_s, u"opa ll1"_s);
    QTest::newRow("blank at the end") << u"opall1 "_s << u"opall1〈U+0020〉"_s << u"opall1 "_s;
    QTest::newRow("blank at the start") << u" opall1"_s << u"〈U+0020〉opall1"_s << u" opall1"_s;
    QTest::newRow("two blanks") << u"opa  ll1"_s << u"opa〈U+0020〉〈U+0020〉ll1"_s << u"opa  ll1"_s;
    QTest::newRow("no-break space") << u"opa\u00A0ll1"_s << u"opa〈U+00A0〉ll1"_s << u"opa\u00A0ll1"_s;
    QTest::newRow("ideographic space at the end") << u"opall1\u3000"_s << u"opall1〈U+3000〉"_s << u"opall1\u3000"_s;
    // Look-alikes of "admin1", "批准 二", "José", "opall1" and "Approve" that earlier builds took.
    same("braille blank at the end", u"admin1\u2800"_s, u"admin1〈U+2800〉"_s);
    same("braille blank for a blank", u"批准\u2800二"_s, u"批准〈U+2800〉二"_s);
    QTest::newRow("decomposed") << u"Jose\u0301"_s << u"Jose〈U+0301〉"_s << u"Jose\u0301"_s;
    QTest::newRow("i with a dot") << u"admi\u0307n1"_s << u"admi〈U+0307〉n1"_s << u"admi\u0307n1"_s;
    QTest::newRow("Cyrillic o") << u"\u043Epall1"_s << u"〈U+043E〉pall1"_s << u"\u043Epall1"_s;
    QTest::newRow("Cyrillic A") << u"\u0410pprove"_s << u"〈U+0410〉pprove"_s << u"\u0410pprove"_s;
    QTest::newRow("variation selector") << u"admin1\uFE0F"_s << u"admin1〈U+FE0F〉"_s << u"admin1\uFE0F"_s;
    same("ZWNJ after a reh", u"\u0645\u0631\u200C\u062F"_s, u"\u0645\u0631〈U+200C〉\u062F"_s);
}

// What an earlier build could hold: besides admin001 and operator1, a user whose user name,
// full name and position are `name`, a sign meaning `name` assigned to that user, a
// signature of the data set kLogid and an audit entry of the run kRun, both by that user.
DevicePtr signedReading(const QString &name);
void storeAsEarlierBuildsDid(const QString &name)
{
    storeComplianceUsers();
    const QDateTime now = QDateTime::currentDateTime();
    QVERIFY(LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
        SystemUser user;
        user.username = name;
        user.name = name;
        user.position = name;
        user.password = PasswordDigest::hash(u"abc123"_s);
        user.type = 1;
        user.status = 0;
        user.authority = 2;
        user.initFlag = 1;
        user.createTime = now;
        user.updatePassTime = now;
        SignLabel meaning{{}, name, kMeaningId};
        UserSign assignment{{}, name, kMeaningId, {}, {}};
        // Stored as an earlier build did, and bound by the store step to the reading stored
        // under its id (a reading of the logger, stored beside it).
        DeviceLabel signature{{}, kLogid, name, name, name, now.addSecs(-60), false, SignatureBinding::pendingFor(kLogid)};
        DeviceLog log;
        log.logid = kLogid;
        log.data = Device::archivedData(*signedReading(name));
        UserLog entry;
        entry.username = name;
        entry.opttype = 2;
        entry.type = 0;
        entry.detail = u"添加用户"_s + name + u"成功"_s;
        entry.createTime = now.addSecs(-30);
        entry.loginid = kRun;
        return ctx.save(user) && ctx.save(meaning) && ctx.save(assignment) && ctx.save(signature) && ctx.save(entry)
               && ctx.save(log);
    }));
}

// The text of `column` in the row of `model` that shows the user `username` (the tabs list
// the users in `users` order).
QString userCell(const QAbstractItemModel &model, const QList<SystemUser> &users, const QString &username, int column)
{
    for (int row = 0; row < users.size(); ++row) {
        if (users.at(row).username == username)
            return model.index(row, column).data().toString();
    }
    return u"(not listed)"_s;
}

QStringList cells(const QAbstractItemModel &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, column).data().toString());
    return texts;
}

enum class Field
{
    UserName,
    FullName,
    Meaning,
};

DevicePtr signedReading(const QString &name)
{
    DevicePtr device = ReportFixtures::usbReading(10);
    device->logid = kLogid;
    device->loginid = kRun;
    device->config->TravelNum = name;
    device->config->TravelDesc = name + u"\n"_s + name;
    return device;
}

} // namespace


class TestNamesShown : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    void cleanup()
    {
        Constants::getInstance()->setCurrentUser(std::nullopt);
        Constants::getInstance()->setSignUser(std::nullopt);
    }

    void compliancePages_data() { storedNames(); }
    void compliancePages()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, running);
        StoreTestProfile profile;
        storeAsEarlierBuildsDid(stored);
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));

        // The users, rights and sign-meanings tabs.
        {
            QVUserAndLimitRightVC right;
            QVCFRUserViewController users;
            users.setRightVC(&right);
            users.loadViewIfNeeded();
            for (int column : {UserListModel::Username, UserListModel::Name})
                QCOMPARE(userCell(*users.tableView()->model(), users.userList(), stored, column), shown);
            // A position says what someone does, not who: running text.
            QCOMPARE(userCell(*users.tableView()->model(), users.userList(), stored, UserListModel::Position), running);
            for (int row = 0; row < users.userList().size(); ++row) {
                if (users.userList().at(row).username == stored)
                    users.tableView()->selectRow(row);
            }
            // The question before a reset quotes the user in a sentence: running text.
            ModalScript question;
            question.confirmAlerts = false;
            right.resetPwdButton()->click();
            QCOMPARE(question.alerts, QStringList{localizedFormat(u"您确定要重置用户%@的密码吗"_s, {running})});
            // Editing shows the names as the list does and keeps them as they are stored.
            ModalScript edit;
            edit.onWindow = [&shown](QVBaseWindowController &window) {
                auto &dialog = static_cast<QVUserInfoDialogWndController &>(window);
                QCOMPARE(dialog.usernameTF()->text(), shown);
                QCOMPARE(dialog.nameTF()->text(), shown);
                dialog.positionTF()->setText(u"Lead"_s);
                dialog.defineButtonClick();
            };
            right.alterUserButton()->click();
            QCOMPARE(edit.alerts, QStringList{u"修改用户成功"_s});
            QCOMPARE(storedUser(stored).position, u"Lead"_s);
            QCOMPARE(storedUser(stored).name, stored);
        }
        {
            QVUserAndLimitRightVC right;
            QVCFRLimitViewController rights;
            rights.setRightVC(&right);
            rights.loadViewIfNeeded();
            QCOMPARE(userCell(*rights.tableView()->model(), rights.userList(), stored, UserListModel::Username), shown);
        }
        {
            QVAttachRightVC right;
            QVCFRAttachViewController meanings;
            meanings.setRightVC(&right);
            meanings.loadViewIfNeeded();
            QCOMPARE(userCell(*meanings.tableView()->model(), meanings.userList(), stored, UserListModel::Name), shown);
            QCOMPARE(meanings.signTableView()->count(), 1);
            QCOMPARE(meanings.signTableView()->item(0)->text(), shown);
        }

        // The signing dialog, and the signature list before and after.
        QVSignListViewController list;
        DevicePtr device = Device::unarchive(LocalStore::shared().findFirst<DeviceLog>(u"logid"_s, kLogid).value->data);
        device->logid = kLogid;
        list.setDevice(device);
        QCOMPARE(list.model()->rowCount(), 1);
        for (int column : {SignatureListModel::Username, SignatureListModel::Name, SignatureListModel::Label})
            QCOMPARE(list.model()->index(0, column).data().toString(), shown);
        const SystemUser signer = storedUser(stored);
        Constants::getInstance()->setSignUser(signer);
        {
            ModalScript script;
            script.onWindow = [&shown](QVBaseWindowController &window) {
                auto &dialog = static_cast<QVSignListSelectWndController &>(window);
                QCOMPARE(dialog.userNameLabel()->text(), localizedFormat(u"签名用户:%@"_s, {shown}));
                QCOMPARE(cells(*dialog.signTableView()->model(), 0), QStringList{shown});
                dialog.signTableView()->selectRow(0);
                dialog.defineButtonClick();
            };
            QVERIFY(QVSignListSelectWndController::showWithUser(signer, kLogid, StoredReadings::shownDigest(kLogid)));
        }
        QTRY_COMPARE_WITH_TIMEOUT(list.model()->rowCount(), 2, TestSupport::kPatienceMs);
        QCOMPARE(cells(*list.model(), SignatureListModel::Label), (QStringList{shown, shown}));
        // The store keeps the meaning as it was, so the signature says what was chosen.
        QCOMPARE(LocalStore::shared().findAll<DeviceLabel>(u"logid"_s, kLogid).value.last().label, stored);

        // The audit view: its user column, its details, and its user filter.
        {
            QVCRFLogRightVC right;
            QVCFRLogViewController audit;
            audit.setRightVC(&right);
            audit.resize(1000, 600);
            audit.show();
            const QStringList users = cells(*audit.model(), AuditTrailModel::Username);
            const QStringList details = cells(*audit.model(), AuditTrailModel::Detail);
            QVERIFY2(users.contains(shown), qPrintable(users.join(u" | "_s)));
            // A detail quotes the name as the name is shown, so it names no other account.
            QVERIFY2(details.contains(u"添加用户"_s + shown + u"成功"_s), qPrintable(details.join(u" | "_s)));
            const int item = right.username()->findData(stored);
            QVERIFY(item > 0);
            QCOMPARE(right.username()->itemText(item), shown);
            right.username()->setCurrentIndex(item);
            audit.refresh();
            QVERIFY(audit.model()->rowCount() > 0);
            QCOMPARE(cells(*audit.model(), AuditTrailModel::Username), QStringList(audit.model()->rowCount(), shown));
        }

        // The my-information tab of the user, and the login's list, which logs in as the
        // user picked.
        Constants::getInstance()->setCurrentUser(signer);
        {
            QVUserInfoViewController mine;
            mine.loadViewIfNeeded();
            mine.fill();
            QCOMPARE(mine.username()->text(), shown);
            QCOMPARE(mine.name()->text(), shown);
        }
        Constants::getInstance()->setCurrentUser(std::nullopt);
        ModalScript script;
        script.onWindow = [&](QVBaseWindowController &window) {
            auto &login = static_cast<QVLocalLoginWndController &>(window);
            const int item = login.userCombo()->findData(stored);
            QVERIFY(item >= 0);
            QCOMPARE(login.userCombo()->itemText(item), shown);
            login.userCombo()->setCurrentIndex(item);
            login.pwdTF()->setText(u"abc123"_s);
            login.login();
        };
        QCOMPARE(QVLocalLoginWndController::showLoginWithType(0, [] {}), QVLocalLoginWndController::Result::LoggedIn);
        QCOMPARE(Constants::getInstance()->currentUser()->username, stored);
        // The next login offers that name as the list shows it; typed as it is stored, the
        // name logs in too.
        Constants::getInstance()->setCurrentUser(std::nullopt);
        ModalScript again;
        again.onWindow = [&](QVBaseWindowController &window) {
            auto &login = static_cast<QVLocalLoginWndController &>(window);
            QCOMPARE(login.userCombo()->currentText(), shown);
            login.userCombo()->setEditText(stored);
            login.pwdTF()->setText(u"abc123"_s);
            login.login();
        };
        QCOMPARE(QVLocalLoginWndController::showLoginWithType(0, [] {}), QVLocalLoginWndController::Result::LoggedIn);
        QCOMPARE(Constants::getInstance()->currentUser()->username, stored);
    }

    void reports_data() { storedNames(); }
    void reports()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, running);
        StoreTestProfile profile;
        storeAsEarlierBuildsDid(stored);
        QVERIFY(ComplianceMode::switchOn());
        const DevicePtr device = signedReading(stored);
        QTemporaryDir dir;
        QString error;

        // The data PDF: trip number and description, signature and audit pages.
        PDFCreator creator;
        const QString pdf = dir.filePath(u"report.pdf"_s);
        QVERIFY2(creator.exportPDF(pdf, false, *device, ReportFixtures::graphPicture(), device->RecordList),
                 qPrintable(creator.errorString()));
        // Read back from the PDFs without the blanks and line breaks of the layout (narrow
        // columns wrap). Persian, Arabic and emoji are not compared there: the reader orders and
        // maps them its own way (they are kept, as the lists and the workbook show).
        const auto squeezed = [](QString text) {
            return text.remove(QRegularExpression(u"\\s"_s, QRegularExpression::UseUnicodePropertiesOption));
        };
        const auto readBack = [&](const QString &file) { return squeezed(PdfInspection::text(file)); };
        const bool compared = shown != stored && !stored.isRightToLeft();
        const QString detail = squeezed(u"添加用户"_s + shown + u"成功"_s);
        const QString reportText = readBack(pdf);
        if (compared) {
            // The signer's user name, full name and meaning, the audit entry's user and its
            // detail; where the name is running text as well, the trip number and the
            // description's two lines.
            QCOMPARE(reportText.count(shown), running == shown ? 8 : 5);
            QVERIFY2(reportText.contains(detail), qPrintable(reportText));
        }

        // The audit PDF.
        const QString trail = dir.filePath(u"trail.pdf"_s);
        QVERIFY2(creator.exportPDFLogWithDevice(nullptr, trail, QDateTime::currentDateTime(),
                                                LocalStore::shared().findAll<UserLog>(u"loginid"_s, kRun).value),
                 qPrintable(creator.errorString()));
        const QString trailText = readBack(trail);
        if (compared)
            QVERIFY2(trailText.count(shown) == 2 && trailText.contains(detail),
                     qPrintable(trailText));

        // The workbook.
        const QString xlsx = dir.filePath(u"report.xlsx"_s);
        QVERIFY2(ExcelCreator().exportXls(xlsx, false, false, *device, ReportFixtures::graphPicture(), device->RecordList,
                                          &error),
                 qPrintable(error));
        const std::optional<XlsxReader::Workbook> book = XlsxReader::read(xlsx, &error);
        QVERIFY2(book, qPrintable(error));
        const XlsxReader::Sheet *signatures = book->sheet(u"签名信息"_s);
        QVERIFY(signatures);
        for (const QString &ref : {u"B2"_s, u"C2"_s, u"D2"_s})
            QCOMPARE(signatures->text(ref), shown);
        const XlsxReader::Sheet *audit = book->sheet(u"审计信息"_s);
        QVERIFY(audit);
        QCOMPARE(audit->text(u"B2"_s), shown);
        QCOMPARE(audit->text(u"D2"_s), u"添加用户"_s + shown + u"成功"_s);
        QStringList head;
        for (const XlsxReader::Cell &cell : book->sheets.first().cells)
            head.append(cell.text);
        QVERIFY2(head.contains(running), qPrintable(head.join(u" | "_s)));
        QVERIFY2(head.contains(running + u"\n"_s + running), qPrintable(head.join(u" | "_s)));

        // A file name made from the name shows its codes (its spaces are a file name's own).
        if (running == shown)
            QCOMPARE(RecordFolder::safeComponent(stored), shown);
    }

    // New names through the dialogs that make them: the first administrator, the users tab's
    // add button and the sign-meaning dialog. Each shows the refusal of the name's profile and
    // stores nothing, or stores the name as its profile takes it: a user name refuses a
    // character that is not seen, a compatibility form, a symbol and a space other than one
    // blank between parts; a full name or meaning has its spaces mapped to one blank and
    // trimmed, and refuses what is not seen. The joiners of a Persian word are taken.
    void newNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asUserName");
        QTest::addColumn<bool>("asFullName");
        QTest::addColumn<bool>("asMeaning");
        QTest::newRow("right-to-left override") << u"\u202Eopall1"_s << false << false << false;
        QTest::newRow("zero width at the end") << u"opall1\u200B"_s << false << false << false;
        QTest::newRow("joiner between Latin letters") << u"opa\u200Dll1"_s << false << false << false;
        QTest::newRow("joiner at the start") << u"\u200Cop\u0645\u06CC1"_s << false << false << false;
        QTest::newRow("a code typed") << u"〈U+202E〉op"_s << false << false << false;
        QTest::newRow("tab") << u"opa\tll1"_s << false << false << false;
        QTest::newRow("blank at the end") << u"opall1 "_s << false << true << true;
        QTest::newRow("blank at the start") << u" opall1"_s << false << true << true;
        QTest::newRow("no-break space at the end") << u"opall1\u00A0"_s << false << true << true;
        QTest::newRow("no-break space") << u"opa\u00A0ll1"_s << false << true << true;
        QTest::newRow("narrow no-break space") << u"opa\u202Fll1"_s << false << true << true;
        QTest::newRow("ideographic space, a blank of full width") << u"张三\u3000opall"_s << true << true << true;
        QTest::newRow("Ogham space") << u"opa\u1680ll1"_s << false << true << true;
        QTest::newRow("two blanks") << u"opa  ll1"_s << false << true << true;
        QTest::newRow("one blank") << u"opa ll1"_s << true << true << true;
        QTest::newRow("Persian with ZWNJ") << kPersian << true << true << true;
        QTest::newRow("emoji with ZWJ") << kEmoji << false << false << false;
        QTest::newRow("braille blank") << u"admin1\u2800"_s << false << false << false;
        QTest::newRow("variation selector") << u"opall1\uFE0F"_s << false << false << false;
        QTest::newRow("ZWNJ after a reh") << u"\u0645\u0631\u200C\u062F12"_s << false << false << false;
        QTest::newRow("i with a dot") << u"admi\u0307n1"_s << false << false << false;
        QTest::newRow("Cyrillic o") << u"\u043Epall1"_s << false << false << false;
        QTest::newRow("Chinese with Latin digits") << u"张三2024"_s << true << true << true;
        QTest::newRow("decomposed") << u"Jose\u0301a1"_s << true << true << true;
        QTest::newRow("fullwidth") << u"ｏｐａｌｌ２"_s << true << true << true;
    }
    void newNames()
    {
        QFETCH(QString, text);
        QFETCH(bool, asUserName);
        QFETCH(bool, asFullName);
        QFETCH(bool, asMeaning);
        const auto refusalOf = [&text](NameRefusals::Field field) {
            const QString problem = NameRefusals::problem(field, text);
            [&] { QVERIFY2(!problem.isEmpty(), "a refusal expected"); }();
            return problem;
        };

        // The first administrator: the name as user name, then as full name.
        for (const Field field : {Field::UserName, Field::FullName}) {
            StoreTestProfile profile;
            QSettings().setValue(u"fda"_s, true);
            ModalScript script;
            script.onWindow = [&](QVBaseWindowController &window) {
                auto &dialog = static_cast<QVUserInfoDialogWndController &>(window);
                dialog.usernameTF()->setText(field == Field::FullName ? u"admin001"_s : text);
                dialog.nameTF()->setText(field == Field::FullName ? text : u"Ada"_s);
                dialog.positionTF()->setText(u"QA"_s);
                dialog.passwordTF()->setText(u"abc123"_s);
                dialog.passwordConfirmTF()->setText(u"abc123"_s);
                dialog.defineButtonClick();
            };
            QVUserInfoDialogWndController dialog;
            dialog.setType(0);
            dialog.setRelaunch([] { return true; });
            dialog.showDialogWindow();
            const bool taken = field == Field::UserName ? asUserName : asFullName;
            const auto refusalField = field == Field::UserName ? NameRefusals::Field::UserName : NameRefusals::Field::FullName;
            QCOMPARE(script.alerts, QStringList{taken ? u"管理员初始化成功"_s : refusalOf(refusalField)});
            const QList<SystemUser> users = LocalStore::shared().findAll<SystemUser>().value;
            QCOMPARE(users.size(), taken ? 1 : 0);
            if (taken) {
                QCOMPARE(field == Field::UserName ? users.first().username : users.first().name,
                         NameRefusals::entered(refusalField, text));
            }
        }

        StoreTestProfile profile;
        storeComplianceUsers();
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        // An ordinary user added on the users tab, the text as user name and full name.
        {
            ModalScript script;
            script.onWindow = [&](QVBaseWindowController &window) {
                auto &dialog = static_cast<QVUserInfoDialogWndController &>(window);
                dialog.usernameTF()->setText(text);
                dialog.nameTF()->setText(text);
                dialog.positionTF()->setText(u"QA"_s);
                dialog.passwordTF()->setText(u"abc123"_s);
                dialog.passwordConfirmTF()->setText(u"abc123"_s);
                dialog.defineButtonClick();
            };
            QVUserInfoDialogWndController dialog;
            dialog.setType(1);
            dialog.showDialogWindow();
            const bool taken = asUserName && asFullName;
            QCOMPARE(script.alerts, QStringList{taken        ? u"添加用户成功"_s
                                                : !asUserName ? refusalOf(NameRefusals::Field::UserName)
                                                              : refusalOf(NameRefusals::Field::FullName)});
            const QString stored = NameRefusals::entered(NameRefusals::Field::UserName, text);
            QCOMPARE(LocalStore::shared().findFirst<SystemUser>(u"username"_s, stored).value.has_value(), taken);
        }
        // A sign meaning, added and given as a new text to an existing one.
        {
            const QString meaning = SignMeanings::normalized(text);
            SignLabel existing{{}, u"批准"_s, u"ID-APPROVE"_s};
            QVERIFY(LocalStore::shared().save(existing));
            for (const std::optional<SignLabel> &edited : {std::optional<SignLabel>(), std::optional(existing)}) {
                ModalScript script;
                script.onWindow = [&text](QVBaseWindowController &window) {
                    auto &dialog = static_cast<QVSignLabelWndController &>(window);
                    dialog.signLabel()->setText(text);
                    dialog.defineButtonClick();
                };
                QVSignLabelWndController dialog;
                if (edited)
                    dialog.setLabel(*edited);
                dialog.showDialogWindow();
                if (!asMeaning)
                    QCOMPARE(script.alerts, QStringList{refusalOf(NameRefusals::Field::SignMeaning)});
                QCOMPARE(LocalStore::shared().findFirst<SignLabel>(u"label"_s, meaning).value.has_value(), asMeaning);
                if (asMeaning) // the one added is renamed to the same text: refused as existing
                    break;
            }
        }
    }

    // A new name that looks like a stored one of its kind is refused in the dialogs that make
    // it, naming both.
    void lookAlikesRefused()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        {
            ModalScript script;
            script.onWindow = [](QVBaseWindowController &window) {
                auto &dialog = static_cast<QVUserInfoDialogWndController &>(window);
                dialog.usernameTF()->setText(u"operatorl"_s);
                dialog.nameTF()->setText(u"Bo"_s);
                dialog.positionTF()->setText(u"QA"_s);
                dialog.passwordTF()->setText(u"abc123"_s);
                dialog.passwordConfirmTF()->setText(u"abc123"_s);
                dialog.defineButtonClick();
            };
            QVUserInfoDialogWndController dialog;
            dialog.setType(1);
            dialog.showDialogWindow();
            QCOMPARE(script.alerts, QStringList{localizedFormat(u"用户名%1$@与已有的用户名%2$@看起来相同"_s,
                                                                {u"operatorl"_s, u"operator1"_s})});
            QVERIFY(!LocalStore::shared().findFirst<SystemUser>(u"username"_s, u"operatorl"_s).value.has_value());
        }
        SignLabel confirm{{}, u"Confirm"_s, u"ID-CONFIRM"_s};
        QVERIFY(LocalStore::shared().save(confirm));
        ModalScript script;
        script.onWindow = [](QVBaseWindowController &window) {
            auto &dialog = static_cast<QVSignLabelWndController &>(window);
            dialog.signLabel()->setText(u"Confirrn"_s);
            dialog.defineButtonClick();
        };
        QVSignLabelWndController dialog;
        dialog.showDialogWindow();
        QCOMPARE(script.alerts,
                 QStringList{localizedFormat(u"签注名称%1$@与已有的签注%2$@看起来相同"_s, {u"Confirrn"_s, u"Confirm"_s})});
        QCOMPARE(LocalStore::shared().findAll<SignLabel>().value.size(), 1);
    }
};

CORVANE_TEST_MAIN(TestNamesShown)
#include "tst_namesshown.moc"
