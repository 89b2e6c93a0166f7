// Two compliance cases walked in the real main window: compliance_walk <folder> <suffix>.
//
// A forged data file: a reading is read from a simulated HID logger, stored and signed by
// operator1; a CSF file of that reading carrying a signature "by admin001" is imported from
// the history page. The imported file lists the signature the store holds for the reading,
// made here and so unmarked, and not the file's; the store takes none of the file's. Signed
// once more, the reading's own file imported again lists both signatures, unmarked. The same
// file with one value changed is not the reading: the user is told, and it lists only its own
// signature, marked imported; so is the file with every time moved an hour. A signature row
// copied onto another stored reading is no signature of it: the history does not mark it
// signed, and its signature list shows the row apart under a notice.
//
// A hand-edited file: its signatures listed newest first, one of them twice, one naming
// another data set. Its signature list shows the data set's own, once each, oldest first.
//
// The administrator's compliance page: the users tab and the audit-trail tab.
//
// A re-login: admin001 has the security policy tab open; operator1 logs in at the idle
// re-login. The page falls back to the my-information tab and the policy's save is refused.
//
// With COMPLIANCE_WALK_UNSEEN=1, names an earlier build stored with characters that are not
// seen stand beside plain ones: the user "\u202Eopall1" beside "opall1", "opall1 " with a blank
// at its end and "opa\u00A0ll1" with a no-break space, a full name with two blanks, a Persian
// user name with a ZWNJ, a full name with an emoji sequence, the sign meanings
// "\u202EevorppA" beside "Approve" and "QA  review" beside "QA review", and audit entries by and
// quoting them. The users, sign-meanings and audit-trail tabs show each unseen character and
// each such space as its code; a new user named with one is refused
// (compliance-users-refused-*, compliance-users-refused-space-*), and the audit-trail PDF of
// the entries is written beside the pictures (compliance-audit-unseen-<suffix>.pdf).
//
// Pictures: compliance-<step>-<suffix>.png. Run it under Xvfb; the interface language follows
// LANGUAGE, the size the screen.

#include "app/mainwindow/QVMainViewController.h"
#include "app/mainwindow/QVMainWindowManager.h"
#include "app/mainwindow/QVOperatorContainerViewController.h"
#include "app/startup/InstalledServices.h"
#include "app/toolbar/QVTopContainerViewController.h"
#include "devices/DeviceLayer.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/ComplianceMode.h"
#include "foundation/Constants.h"
#include "foundation/ImportedMark.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/QVUserManager.h"
#include "foundation/store/LocalStore.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "frame/compliance/SignatureRecords.h"
#include "frame/operator/QVCenterContainerViewController.h"
#include "frame/services/ShellServices.h"
#include "pages/compliance/ComplianceTabGate.h"
#include "pages/compliance/QVCFRViewController.h"
#include "pages/compliance/tabs/QVCFRSafeViewController.h"
#include "pages/compliance/tabs/QVUserAndLimitRightVC.h"
#include "pages/compliance/windows/QVUserInfoDialogWndController.h"
#include "pages/compliance/signing/QVSignListViewController.h"
#include "pages/compliance/signing/SignatureListModel.h"
#include "pages/compliance/windows/QVLocalLoginWndController.h"
#include "pages/devicepage/QVDeviceInfoViewController.h"
#include "pages/devicesetting/dialogs/QVDevicePasswordWndController.h"
#include "pages/history/QVHistoryViewController.h"
#include "pages/history/list/QVHistoryCenterViewController.h"
#include "reports/files/QVCommonFileCreator.h"
#include "reports/pdf/PDFCreator.h"
#include "toolkit/PZTabView.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVComboBox.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/QVTabViewController.h"
#include "toolkit/QVTableView.h"
#include "toolkit/QVTextField.h"
#include "toolkit/QVVerticalSecureTextField.h"
#include "app/compliance/screenshots/ComplianceWalk.h"
#include "support/RecordingSleeper.h"
#include "support/StoreTestProfile.h"
#include "support/TestSupport.h"
#include "support/simulator/HidLoggerSimulator.h"
#include "support/simulator/SimulatedUsbLogger.h"
#include "support/WalkArguments.h"
#include "support/StoredReadings.h"
#include "support/ZoneScope.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

bool prepareCompliance()
{
    QSettings().setValue(u"fda"_s, true);
    if (!ComplianceMode::switchOn())
        return false;
    if (!ComplianceWalk::addAccounts())
        return false;
    if (!ComplianceAccounts::changeOwnPassword(u"operator1"_s, u"abc123"_s))
        return false;
    Constants::getInstance()->setCurrentUser(
        LocalStore::shared().findFirst<SystemUser>(u"username"_s, u"admin001"_s).value);
    return true;
}

// The names of COMPLIANCE_WALK_UNSEEN, stored as an earlier build could store them.
bool storeUnseenNames()
{
    if (!ComplianceAccounts::addUser({u"opall1"_s, u"Opal One"_s, u"QA"_s, u"abc123"_s}, 1))
        return false;
    const QDateTime now = QDateTime::currentDateTime();
    return bool(LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
        const auto user = [&](const QString &username, const QString &name) {
            SystemUser stored;
            stored.username = username;
            stored.name = name;
            stored.position = u"QA"_s;
            stored.password = ctx.findFirst<SystemUser>(u"username"_s, u"opall1"_s)->password;
            stored.type = 1;
            stored.status = 0;
            stored.authority = 2;
            stored.initFlag = 1;
            stored.createTime = now;
            stored.updatePassTime = now;
            return ctx.save(stored);
        };
        const auto entry = [&](const QString &username, const QString &detail) {
            UserLog log;
            log.username = username;
            log.opttype = 2;
            log.type = 0;
            log.detail = detail;
            log.createTime = now;
            log.loginid = Constants::getInstance()->loginid();
            return ctx.save(log);
        };
        const QString persian = u"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647"_s;
        SignLabel approve{{}, u"Approve"_s, u"id-approve-en"_s};
        SignLabel reversed{{}, u"\u202EevorppA"_s, u"id-reversed"_s};
        SignLabel review{{}, u"QA review"_s, u"id-review"_s};
        SignLabel review2{{}, u"QA  review"_s, u"id-review-2"_s};
        return user(u"\u202Eopall1"_s, u"Opal One"_s) && user(persian, u"Shirin \U0001F469\u200D\U0001F52C"_s)
               && user(u"opall1 "_s, u"Opal  One"_s) && user(u"opa\u00A0ll1"_s, u"Opal One"_s)
               && ctx.save(approve) && ctx.save(reversed) && ctx.save(review) && ctx.save(review2)
               && entry(u"opall1"_s, u"添加用户opall1成功"_s) && entry(u"\u202Eopall1"_s, u"添加用户\u202Eopall1成功"_s)
               && entry(persian, u"添加用户"_s + persian + u"成功"_s)
               && entry(u"opall1 "_s, u"用户opall1 登录成功"_s) && entry(u"opa\u00A0ll1"_s, u"用户opa\u00A0ll1登录成功"_s)
               && entry(u"admin001"_s, u"新增签注\u202EevorppA成功"_s);
    }));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const std::optional<WalkArguments> arguments = walkArguments(argc, argv);
    if (!arguments)
        return 2;
    const QString &folder = arguments->folder;
    const QString &suffix = arguments->suffix;
    TestSupport::initTestApplication();
    installDeviceLayerHooks();
    installRealServices();
    StoreTestProfile profile;
    if (!prepareCompliance()) {
        qWarning("the compliance users could not be stored");
        return 1;
    }
    const bool unseen = qEnvironmentVariableIntValue("COMPLIANCE_WALK_UNSEEN") == 1;
    if (unseen && !storeUnseenNames()) {
        qWarning("the names with unseen characters could not be stored");
        return 1;
    }

    bool ok = true;
    ComplianceWalk::Camera camera(folder, u"compliance"_s, suffix);
    auto shoot = [&](const QString &step) { camera.shoot(step); };

    ComplianceWalk::FinishedLogger logger;
    QString picture; // the step whose windows are pictured; empty: windows are just answered
    QStringList alerts; // the texts of the messages shown
    QString newUserName = u"\u202Eopall2"_s; // the name typed into the user dialog
    ScopedModalRunner runner([&](QVBaseWindowController &window) {
        if (auto *password = qobject_cast<QVDevicePasswordWndController *>(&window)) {
            password->psdTF()->setText(u"246810"_s);
            password->defineButtonClick();
            return 0;
        }
        if (auto *login = qobject_cast<QVLocalLoginWndController *>(&window)) {
            window.open();
            login->userCombo()->setEditText(u"operator1"_s);
            login->pwdTF()->setText(u"abc123"_s);
            if (!picture.isEmpty())
                shoot(picture);
            login->login();
            return 0;
        }
        if (auto *alert = qobject_cast<QVAlertWndController *>(&window)) {
            alerts << alert->infoView()->text();
            if (!picture.isEmpty()) {
                window.open();
                shoot(picture);
            }
            alert->defineButtonClick();
            return 0;
        }
        if (auto *user = qobject_cast<QVUserInfoDialogWndController *>(&window)) {
            // A new user named as the earlier build's: refused, naming the character.
            window.open();
            user->usernameTF()->setText(newUserName);
            user->nameTF()->setText(u"Opal Two"_s);
            user->positionTF()->setText(u"QA"_s);
            user->passwordTF()->setText(u"abc123"_s);
            user->passwordConfirmTF()->setText(u"abc123"_s);
            user->defineButtonClick();
        }
        window.close();
        return 0;
    });

    ComplianceWalk::LoggerWindow shown;
    if (!shown.plugInAndStore())
        return 1;
    QVMainViewController *main = shown.main;
    const DeviceLog stored = *LocalStore::shared().findFirst<DeviceLog>(StoreQuery()).value;
    const SystemUser operator1 = *LocalStore::shared().findFirst<SystemUser>(u"username"_s, u"operator1"_s).value;
    if (!SignatureRecords::sign(operator1, stored.logid, StoredReadings::shownDigest(stored.logid), u"批准"_s)) {
        qWarning("the reading could not be signed");
        return 1;
    }

    // The forged file: the stored reading's own data, with a signature nobody made here.
    auto *history = main->findChild<QVHistoryViewController *>();
    QVTopContainerViewController *toolbar = main->topContainerVC();
    toolbar->toolbarDidClick(toolbar->buttonWithTag(QVTopContainerViewController::TagHistory));
    QVHistoryCenterViewController *list = history->centerVC();
    if (!QTest::qWaitFor([&] { return list->datas().size() == 1; }, 10000))
        return 1;
    list->tableView()->selectRow(0);
    list->showDetails();
    if (!QTest::qWaitFor([&] { return history->deviceInfoVC() != nullptr; }, 10000))
        return 1;
    QString error;
    std::optional<QJsonObject> document = QVCommonFileCreator().exportDocument(*history->deviceInfoVC()->device(), &error);
    if (!document) {
        qWarning("no document: %s", qPrintable(error));
        return 1;
    }
    const QJsonObject exported = *document;
    QJsonObject parameter = document->value(u"Parameter"_s).toObject();
    parameter.insert(u"Signs"_s, QJsonArray{QJsonObject{{u"Username"_s, u"admin001"_s},
                                                        {u"Fullname"_s, u"Ada Admin"_s},
                                                        {u"Meaning"_s, u"批准"_s},
                                                        {u"Time"_s, u"2026-12-01T09:30:00"_s},
                                                        {u"logid"_s, stored.logid}}});
    document->insert(u"Parameter"_s, parameter);
    QTemporaryDir files;
    const QString forged = files.filePath(u"forged.csf"_s);
    const std::optional<QByteArray> bytes = QVCommonFileCreator::encodeCSF(QJsonValue(*document), &error);
    QFile out(forged);
    if (!bytes || !out.open(QIODevice::WriteOnly) || out.write(*bytes) != bytes->size()) {
        qWarning("the forged file could not be written");
        return 1;
    }
    out.close();
    QVDeviceInfoViewController *page = history->deviceInfoVC();
    page->centerContainerVC()->pzTabView()->selectAtIndex(2, true);
    shoot(u"stored-signatures"_s);
    NotificationCenter::sharedInstance().post(QString(NotificationName::GoBackHistory));
    QTest::qWait(200);
    list->setFileChooser([forged] { return forged; });
    list->importCommonFiles();
    if (!QTest::qWaitFor([&] { return history->deviceInfoVC() != nullptr; }, 10000)) {
        qWarning("the forged file did not open");
        return 1;
    }
    page = history->deviceInfoVC();
    page->centerContainerVC()->pzTabView()->selectAtIndex(2, true);
    shoot(u"forged-import-signatures"_s);
    QStringList forgedListed;
    if (auto *signatures = page->findChild<QVSignListViewController *>()) {
        for (int row = 0; row < signatures->model()->rowCount(); ++row)
            forgedListed << signatures->model()->index(row, SignatureListModel::Username).data().toString();
    }
    if (forgedListed != QStringList{u"operator1"_s}) {
        qWarning("the forged file lists: %s", qPrintable(forgedListed.join(u", "_s)));
        ok = false;
    }
    NotificationCenter::sharedInstance().post(QString(NotificationName::GoBackHistory));
    QTest::qWait(200);
    shoot(u"forged-import-history"_s);
    if (LocalStore::shared().count<DeviceLabel>().value != 1) {
        qWarning("the forged signature reached the store");
        ok = false;
    }

    // The reading's own file, imported again after the reading was signed once more here:
    // it lists both signatures, made here and so unmarked.
    if (!SignatureRecords::sign(operator1, stored.logid, StoredReadings::shownDigest(stored.logid), u"审核"_s, QDateTime::currentDateTime().addSecs(60))) {
        qWarning("the reading could not be signed again");
        return 1;
    }
    const QString own = files.filePath(u"reading.csf"_s);
    const std::optional<QByteArray> ownBytes = QVCommonFileCreator::encodeCSF(QJsonValue(exported), &error);
    QFile ownOut(own);
    if (!ownBytes || !ownOut.open(QIODevice::WriteOnly) || ownOut.write(*ownBytes) != ownBytes->size()) {
        qWarning("the reading's own file could not be written");
        return 1;
    }
    ownOut.close();
    list->setFileChooser([own] { return own; });
    list->importCommonFiles();
    if (!QTest::qWaitFor([&] { return history->deviceInfoVC() != nullptr; }, 10000)) {
        qWarning("the reading's own file did not open");
        return 1;
    }
    page = history->deviceInfoVC();
    page->centerContainerVC()->pzTabView()->selectAtIndex(2, true);
    shoot(u"reimport-signatures"_s);
    QStringList reimported;
    if (auto *signatures = page->findChild<QVSignListViewController *>()) {
        for (int row = 0; row < signatures->model()->rowCount(); ++row)
            reimported << signatures->model()->index(row, SignatureListModel::Username).data().toString() + u'|'
                              + signatures->model()->index(row, SignatureListModel::Label).data().toString();
    }
    if (reimported != QStringList{u"operator1|批准"_s, u"operator1|审核"_s}) {
        qWarning("the re-imported file lists: %s", qPrintable(reimported.join(u", "_s)));
        ok = false;
    }
    if (LocalStore::shared().count<DeviceLabel>().value != 2) {
        qWarning("the re-import stored a signature again");
        ok = false;
    }
    // Its report, beside the pictures, lists the same.
    PDFCreator report;
    if (!report.exportPDF(QDir(folder).filePath(u"compliance-reimport-report-%1.pdf"_s.arg(suffix)), false,
                          *page->device(), QString(), page->device()->RecordList)) {
        qWarning("the re-imported reading's report could not be written: %s", qPrintable(report.errorString()));
        ok = false;
    }
    NotificationCenter::sharedInstance().post(QString(NotificationName::GoBackHistory));
    QTest::qWait(200);

    // The reading's file with one value changed, carrying a signature nobody made here: it is
    // not the stored reading. The user is told once; it lists only the file's signature,
    // marked imported, and so does its report; the stored reading keeps its own two.
    QJsonObject altered = *document;
    QJsonArray alteredRecords = altered.value(u"Records"_s).toArray();
    QJsonObject alteredRecord = alteredRecords.at(0).toObject();
    alteredRecord.insert(u"P1"_s, alteredRecord.value(u"P1"_s).toDouble() - 3.0);
    alteredRecords.replace(0, alteredRecord);
    altered.insert(u"Records"_s, alteredRecords);
    const QString alteredPath = files.filePath(u"altered.csf"_s);
    const std::optional<QByteArray> alteredBytes = QVCommonFileCreator::encodeCSF(QJsonValue(altered), &error);
    QFile alteredOut(alteredPath);
    if (!alteredBytes || !alteredOut.open(QIODevice::WriteOnly) || alteredOut.write(*alteredBytes) != alteredBytes->size()) {
        qWarning("the altered file could not be written");
        return 1;
    }
    alteredOut.close();
    alerts.clear();
    picture = u"altered-import-notice"_s;
    list->setFileChooser([alteredPath] { return alteredPath; });
    list->importCommonFiles();
    if (!QTest::qWaitFor([&] { return history->deviceInfoVC() != nullptr && !alerts.isEmpty(); }, 10000)) {
        qWarning("the altered file did not open with its notice");
        return 1;
    }
    picture.clear();
    // The notice names the stored reading as History lists it, not by its internal id.
    if (alerts.size() != 1 || stored.logName.isEmpty() || !alerts.first().contains(stored.logName)
        || alerts.first().contains(stored.logid)) {
        qWarning("the altered file's notices: %s", qPrintable(alerts.join(u" / "_s)));
        ok = false;
    }
    page = history->deviceInfoVC();
    page->centerContainerVC()->pzTabView()->selectAtIndex(2, true);
    shoot(u"altered-import-signatures"_s);
    QStringList alteredListed;
    if (auto *signatures = page->findChild<QVSignListViewController *>()) {
        for (int row = 0; row < signatures->model()->rowCount(); ++row)
            alteredListed << signatures->model()->index(row, SignatureListModel::Username).data().toString();
    }
    if (alteredListed != QStringList{u"admin001 "_s + ImportedMark::mark()} || page->device()->logid == stored.logid) {
        qWarning("the altered file lists: %s", qPrintable(alteredListed.join(u", "_s)));
        ok = false;
    }
    if (LocalStore::shared().count<DeviceLabel>(StoreQuery::byAttribute(u"logid"_s, stored.logid)).value != 2) {
        qWarning("the altered file changed the stored reading's signatures");
        ok = false;
    }
    PDFCreator alteredReport;
    if (!alteredReport.exportPDF(QDir(folder).filePath(u"compliance-altered-report-%1.pdf"_s.arg(suffix)), false,
                                 *page->device(), QString(), page->device()->RecordList)) {
        qWarning("the altered reading's report could not be written: %s", qPrintable(alteredReport.errorString()));
        ok = false;
    }
    NotificationCenter::sharedInstance().post(QString(NotificationName::GoBackHistory));
    QTest::qWait(200);

    // The reading's own file with every time moved an hour, as another writer could: not
    // the stored reading, which its logger's clock shows otherwise. The user is told; it
    // lists only what the file carries, marked, never the signatures made here.
    QJsonObject moved = exported;
    const auto movedText = [](const QJsonValue &text) {
        QDateTime wall = QDateTime::fromString(text.toString(), u"yyyy-MM-dd'T'HH:mm:ss"_s);
        wall.setTimeSpec(Qt::UTC);
        return QJsonValue(wall.addSecs(3600).toString(u"yyyy-MM-dd'T'HH:mm:ss"_s));
    };
    QJsonArray movedRecords = moved.value(u"Records"_s).toArray();
    for (qsizetype i = 0; i < movedRecords.size(); ++i) {
        QJsonObject record = movedRecords.at(i).toObject();
        record.insert(u"Time"_s, movedText(record.value(u"Time"_s)));
        movedRecords.replace(i, record);
    }
    moved.insert(u"Records"_s, movedRecords);
    for (const auto &[section, keys] : {std::pair{u"Device"_s, QStringList{u"StartTime"_s, u"StopTime"_s}},
                                        std::pair{u"Statistics"_s, QStringList{u"FirstRecordTime"_s, u"LastRecordTime"_s}}}) {
        QJsonObject object = moved.value(section).toObject();
        for (const QString &key : keys) {
            if (object.value(key).isString())
                object.insert(key, movedText(object.value(key)));
        }
        if (section == u"Statistics"_s) {
            QJsonArray marks = object.value(u"MarkRecords"_s).toArray();
            for (qsizetype i = 0; i < marks.size(); ++i) {
                QJsonObject mark = marks.at(i).toObject();
                mark.insert(u"Time"_s, movedText(mark.value(u"Time"_s)));
                marks.replace(i, mark);
            }
            object.insert(u"MarkRecords"_s, marks);
        }
        moved.insert(section, object);
    }
    const QString movedPath = files.filePath(u"moved.csf"_s);
    const std::optional<QByteArray> movedBytes = QVCommonFileCreator::encodeCSF(QJsonValue(moved), &error);
    QFile movedOut(movedPath);
    if (!movedBytes || !movedOut.open(QIODevice::WriteOnly) || movedOut.write(*movedBytes) != movedBytes->size()) {
        qWarning("the moved file could not be written");
        return 1;
    }
    movedOut.close();
    alerts.clear();
    picture = u"moved-import-notice"_s;
    list->setFileChooser([movedPath] { return movedPath; });
    list->importCommonFiles();
    if (!QTest::qWaitFor([&] { return history->deviceInfoVC() != nullptr && !alerts.isEmpty(); }, 10000)) {
        qWarning("the moved file did not open with its notice");
        return 1;
    }
    picture.clear();
    page = history->deviceInfoVC();
    page->centerContainerVC()->pzTabView()->selectAtIndex(2, true);
    shoot(u"moved-import-signatures"_s);
    QStringList movedListed;
    if (auto *signatures = page->findChild<QVSignListViewController *>()) {
        for (int row = 0; row < signatures->model()->rowCount(); ++row)
            movedListed << signatures->model()->index(row, SignatureListModel::Username).data().toString();
    }
    if (movedListed != QStringList{u"operator1 "_s + ImportedMark::mark()} || page->device()->logid == stored.logid) {
        qWarning("the moved file lists: %s", qPrintable(movedListed.join(u", "_s)));
        ok = false;
    }
    NotificationCenter::sharedInstance().post(QString(NotificationName::GoBackHistory));
    QTest::qWait(200);

    // A signature row copied onto another stored reading, as a program sharing the store or
    // a hand edit would: that reading is not signed, and its signature list shows the row
    // apart, marked, under a notice.
    const QString other = u"walk-other-reading"_s;
    StoredReadings::store(other, 7, u"EF_other"_s);
    if (!LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
            QSqlQuery q(ctx.database());
            q.prepare(u"INSERT INTO \"DeviceLabel\" (\"logid\", \"label\", \"username\", \"name\", \"createTime\", "
                      "\"imported\", \"digest\") SELECT ?, \"label\", \"username\", \"name\", \"createTime\", "
                      "\"imported\", \"digest\" FROM \"DeviceLabel\" WHERE \"logid\" = ? LIMIT 1"_s);
            q.addBindValue(other);
            q.addBindValue(stored.logid);
            return q.exec();
        })) {
        qWarning("the signature row could not be copied");
        return 1;
    }
    NotificationCenter::sharedInstance().post(QString(NotificationName::HistoryReload));
    if (!QTest::qWaitFor([&] { return list->datas().size() == 2; }, 10000)) {
        qWarning("the other reading is not listed");
        return 1;
    }
    shoot(u"copied-row-history"_s);
    for (int row = 0; row < list->datas().size(); ++row) {
        if (list->datas().at(row).logid == other)
            list->tableView()->selectRow(row);
    }
    list->showDetails();
    if (!QTest::qWaitFor([&] { return history->deviceInfoVC() != nullptr; }, 10000))
        return 1;
    page = history->deviceInfoVC();
    page->centerContainerVC()->pzTabView()->selectAtIndex(2, true);
    shoot(u"copied-row-signatures"_s);
    if (auto *signatures = page->findChild<QVSignListViewController *>()) {
        if (signatures->model()->rowCount() != 1 || signatures->notice()->isHidden()
            || !signatures->model()->index(0, SignatureListModel::Username).data().toString().contains(u'['))
            ok = false;
    } else {
        ok = false;
    }
    for (const HistoryRow &row : list->datas()) {
        if (row.isSigned != (row.logid == stored.logid)) {
            qWarning("the history marks %s %s", qPrintable(row.logid), row.isSigned ? "signed" : "unsigned");
            ok = false;
        }
    }
    NotificationCenter::sharedInstance().post(QString(NotificationName::GoBackHistory));
    QTest::qWait(200);

    // A reading kept in local time, stored here and signed; its file written on a computer
    // in Tokyo shows its times there. That file is the stored reading: it is shown as the
    // store keeps it, with its signature, and the user is told the file showed it in another
    // zone.
    {
        const QString local = u"walk-local-reading"_s;
        std::shared_ptr<Device> kept = StoredReadings::reading(9, 12);
        for (DeviceDataRecord &record : kept->RecordList)
            record.date = record.date->toUTC();
        kept->statistics->StartRecordTime = kept->RecordList.constFirst().date;
        kept->statistics->StopRecordTime = kept->RecordList.constLast().date;
        kept->logid = local;
        StoredReadings::store(local, *kept, u"EF_local"_s);
        if (!SignatureRecords::sign(operator1, local, StoredReadings::shownDigest(local), u"批准"_s)) {
            qWarning("the reading kept in local time could not be signed");
            return 1;
        }
        QJsonObject inTokyo;
        {
            const ZoneScope tokyo("Asia/Tokyo");
            std::shared_ptr<Device> opened = Device::unarchive(LocalStore::shared().findFirst<DeviceLog>(u"logid"_s, local).value->data);
            opened->logid = local;
            inTokyo = *QVCommonFileCreator().exportDocument(*opened, &error);
        }
        const QString tokyoPath = files.filePath(u"tokyo.csf"_s);
        const std::optional<QByteArray> tokyoBytes = QVCommonFileCreator::encodeCSF(QJsonValue(inTokyo), &error);
        QFile tokyoOut(tokyoPath);
        if (!tokyoBytes || !tokyoOut.open(QIODevice::WriteOnly) || tokyoOut.write(*tokyoBytes) != tokyoBytes->size()) {
            qWarning("the file written in Tokyo could not be written");
            return 1;
        }
        tokyoOut.close();
        alerts.clear();
        picture = u"another-zone-import-notice"_s;
        list->setFileChooser([tokyoPath] { return tokyoPath; });
        list->importCommonFiles();
        if (!QTest::qWaitFor([&] { return history->deviceInfoVC() != nullptr && !alerts.isEmpty(); }, 10000)) {
            qWarning("the file written in Tokyo did not open with its notice");
            return 1;
        }
        picture.clear();
        page = history->deviceInfoVC();
        page->centerContainerVC()->pzTabView()->selectAtIndex(1, true);
        shoot(u"another-zone-import-table"_s);
        page->centerContainerVC()->pzTabView()->selectAtIndex(2, true);
        shoot(u"another-zone-import-signatures"_s);
        if (page->device()->logid != local || !page->device()->fileOnAnotherClock) {
            qWarning("the file written in Tokyo was not shown as the stored reading");
            ok = false;
        }
        NotificationCenter::sharedInstance().post(QString(NotificationName::GoBackHistory));
        QTest::qWait(200);
    }

    // The hand-edited file, of a data set of its own.
    const auto signature = [](const QString &user, const QString &name, const QString &time, const QString &logid) {
        return QJsonObject{{u"Username"_s, user}, {u"Fullname"_s, name}, {u"Meaning"_s, u"批准"_s},
                           {u"Time"_s, time}, {u"logid"_s, logid}};
    };
    const QString editedId = u"walk-hand-edited"_s;
    QJsonObject editedParameter = document->value(u"Parameter"_s).toObject();
    editedParameter.insert(u"logid"_s, editedId);
    editedParameter.insert(u"Signs"_s,
                           QJsonArray{signature(u"qa3"_s, u"Carla Third"_s, u"2026-12-01T11:00:00"_s, editedId),
                                      signature(u"qa2"_s, u"Ben Second"_s, u"2026-12-01T10:00:00"_s, editedId),
                                      signature(u"qa2"_s, u"Ben Second"_s, u"2026-12-01T10:00:00"_s, editedId),
                                      signature(u"qa9"_s, u"Other Dataset"_s, u"2026-12-01T10:30:00"_s, u"log-other"_s),
                                      signature(u"qa1"_s, u"Anna First"_s, u"2026-12-01T09:00:00"_s, QString())});
    QJsonObject edited = *document;
    edited.insert(u"Parameter"_s, editedParameter);
    const QString editedPath = files.filePath(u"hand-edited.csf"_s);
    const std::optional<QByteArray> editedBytes = QVCommonFileCreator::encodeCSF(QJsonValue(edited), &error);
    QFile editedOut(editedPath);
    if (!editedBytes || !editedOut.open(QIODevice::WriteOnly) || editedOut.write(*editedBytes) != editedBytes->size()) {
        qWarning("the hand-edited file could not be written");
        return 1;
    }
    editedOut.close();
    list->setFileChooser([editedPath] { return editedPath; });
    list->importCommonFiles();
    if (!QTest::qWaitFor([&] { return history->deviceInfoVC() != nullptr; }, 10000)) {
        qWarning("the hand-edited file did not open");
        return 1;
    }
    page = history->deviceInfoVC();
    page->centerContainerVC()->pzTabView()->selectAtIndex(2, true);
    shoot(u"hand-edited-import-signatures"_s);
    QStringList listed;
    if (auto *signatures = page->findChild<QVSignListViewController *>()) {
        for (int row = 0; row < signatures->model()->rowCount(); ++row)
            listed << signatures->model()->index(row, SignatureListModel::Name).data().toString();
    }
    if (listed != QStringList{u"Anna First"_s, u"Ben Second"_s, u"Carla Third"_s}) {
        qWarning("the hand-edited file lists: %s", qPrintable(listed.join(u", "_s)));
        ok = false;
    }
    // The id the file names holds no reading here: its data take an id of their own.
    const QString editedOwnId = page->device()->logid.value_or(QString());
    if (editedOwnId.isEmpty()
        || LocalStore::shared().count<DeviceLabel>(StoreQuery::byAttribute(u"logid"_s, editedOwnId)).value != 3
        || LocalStore::shared().count<DeviceLabel>(StoreQuery::byAttribute(u"logid"_s, u"log-other"_s)).value != 0) {
        qWarning("the hand-edited file's signatures were not stored once each under its own data set");
        ok = false;
    }
    NotificationCenter::sharedInstance().post(QString(NotificationName::GoBackHistory));
    QTest::qWait(200);

    // The re-login over an administrator's open policy tab.
    toolbar->toolbarDidClick(toolbar->buttonWithTag(QVTopContainerViewController::TagCompliance));
    QVCFRViewController *compliance = main->operatorContainerVC()->cfrVC();
    // The tab strip and the tables of an administrator's page, with the walk's audit trail.
    compliance->selectTab(ComplianceTabGate::Users);
    shoot(u"users"_s);
    if (unseen) {
        auto *panel = qobject_cast<QVUserAndLimitRightVC *>(compliance->rightPanels().at(ComplianceTabGate::Users));
        picture = u"users-refused"_s;
        panel->addUserButton()->click();
        picture.clear();
        if (LocalStore::shared().findFirst<SystemUser>(u"username"_s, u"\u202Eopall2"_s).value) {
            qWarning("a user name with a direction override was stored");
            ok = false;
        }
        newUserName = u"opall2 "_s;
        picture = u"users-refused-space"_s;
        panel->addUserButton()->click();
        picture.clear();
        if (LocalStore::shared().findFirst<SystemUser>(u"username"_s, newUserName).value) {
            qWarning("a user name with a blank at its end was stored");
            ok = false;
        }
        compliance->selectTab(ComplianceTabGate::SignMeanings);
        shoot(u"sign-meanings"_s);
    }
    compliance->selectTab(ComplianceTabGate::AuditTrail);
    shoot(u"audit-trail"_s);
    if (unseen) {
        PDFCreator creator;
        const QString trail = u"%1/compliance-audit-unseen-%2.pdf"_s.arg(folder, suffix);
        if (!creator.exportPDFLogWithDevice(nullptr, trail, QDateTime::currentDateTime(),
                                            LocalStore::shared().findAll<UserLog>().value)) {
            qWarning("the audit-trail PDF was not written: %s", qPrintable(creator.errorString()));
            ok = false;
        }
    }
    compliance->selectTab(ComplianceTabGate::SecurityPolicy);
    auto *policy = qobject_cast<QVCFRSafeViewController *>(compliance->centerTabs().at(ComplianceTabGate::SecurityPolicy));
    policy->statusProtectButton()->setCurrentText(u"0"_s);
    shoot(u"relogin-admin-policy"_s);
    picture = u"relogin-login"_s;
    ShellServices::shared().localLogin->showLoginWithType(1, [] {});
    picture.clear();
    shoot(u"relogin-after"_s);
    if (compliance->rightTabVC()->selectedTabViewItemIndex() != ComplianceTabGate::MyInformation) {
        qWarning("the policy tab stayed open for operator1");
        ok = false;
    }
    picture = u"relogin-save-refused"_s;
    policy->save();
    picture.clear();
    if (QSettings().contains(u"protecttime"_s)) {
        qWarning("operator1 saved the policy");
        ok = false;
    }
    QVMainWindowManager::shareInstance().releaseMainWindow();
    return ok && camera.ok() ? 0 : 1;
}
