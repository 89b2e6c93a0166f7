// Signing walked in the real main window: signing_walk <folder> <suffix> switches the
// compliance mode on with an administrator logged in and an ordinary user who may sign,
// reads a simulated HID logger, opens the stored data set from the history page and signs it
// as that user through the authorisation and signing dialogs, taking a picture of the screen
// at each step (signing-<step>-<suffix>.png) and of the signatures tab at the end. Run it
// under Xvfb; the interface language follows LANGUAGE, the size the screen.
//
// Then what a user does with the signed reading: on the Device page, which shows the same
// reading (the logger just read), the visible threshold button, a limit changed and saved,
// and that page's signature tab, which must list the signature as the reading's under the
// note that the limits shown are not those signed (the history page goes on showing it with
// the limits stored, and no note); there Filter data, and Export in every format
// (signing-export-<suffix>.<ext>; the PDF's signature page as a picture, and
// signing-export-<suffix>.txt with the signatures the workbook, the ACVN and the CSF file
// list). The walk fails, naming each, where a list or a file drops the signature, marks it as
// not the reading's, or leaves out a note: the limits, and but in the CSF (the whole
// reading) the range exported.
//
// With SIGNING_WALK_UNSEEN=1 the signer's full name and first meaning are as an earlier build
// could store them, with a direction override ("\u202EaM oB", "\u202EevorppA" beside
// "Approve"): the signing dialog and the list show the override as its code.

#include "app/mainwindow/QVMainViewController.h"
#include "app/mainwindow/QVMainWindowManager.h"
#include "app/startup/InstalledServices.h"
#include "app/toolbar/QVTopContainerViewController.h"
#include "devices/DeviceConfig.h"
#include "devices/DeviceLayer.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/Constants.h"
#include "foundation/QVUserManager.h"
#include "foundation/store/LocalStore.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "frame/operator/QVCenterContainerViewController.h"
#include "pages/compliance/signing/QVGrantWndController.h"
#include "pages/compliance/signing/QVSignListSelectWndController.h"
#include "pages/compliance/signing/QVSignListViewController.h"
#include "pages/compliance/signing/SignatureListModel.h"
#include "pages/devicepage/QVDeviceInfoViewController.h"
#include "pages/devicepage/dialogs/QVAlertEditWndController.h"
#include "pages/devicepage/dialogs/QVDateFilterWndController.h"
#include "pages/devicepage/export/DeviceExportAction.h"
#include "pages/devicepage/graph/QVDeviceInfoDataBoardViewController.h"
#include "frame/progress/QVProgressWndController.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/model/DeviceLabelModel.h"
#include "reports/files/QVCommonFileCreator.h"
#include "reports/pdf/PdfInspection.h"
#include "reports/xlsx/XlsxReader.h"
#include "pages/devicesetting/dialogs/QVDevicePasswordWndController.h"
#include "pages/history/QVHistoryViewController.h"
#include "pages/history/list/QVHistoryCenterViewController.h"
#include "toolkit/PZTabView.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVTableView.h"
#include "toolkit/QVTextField.h"
#include "toolkit/QVVerticalSecureTextField.h"
#include "app/compliance/screenshots/ComplianceWalk.h"
#include "support/RecordingSleeper.h"
#include "support/StoreTestProfile.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/simulator/HidLoggerSimulator.h"
#include "support/simulator/SimulatedUsbLogger.h"
#include "support/WalkArguments.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QFile>
#include <QJsonArray>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

bool prepareCompliance()
{
    if (!ComplianceWalk::addAccounts())
        return false;
    const StoreResult saved = LocalStore::shared().saveAndWait([](StoreContext &ctx) {
        std::optional<SystemUser> user = ctx.findFirst<SystemUser>(u"username"_s, u"operator1"_s);
        if (!user)
            return false;
        user->initFlag = 1;
        user->authority = 2;
        if (qEnvironmentVariableIntValue("SIGNING_WALK_UNSEEN") == 1) {
            user->name = u"\u202EaM oB"_s;
            SignLabel reversed{{}, u"\u202EevorppA"_s, u"id-reversed"_s};
            SignLabel approve{{}, u"Approve"_s, u"id-approve-en"_s};
            UserSign first{{}, u"operator1"_s, u"id-reversed"_s, {}, {}};
            UserSign second{{}, u"operator1"_s, u"id-approve-en"_s, {}, {}};
            if (!ctx.save(reversed) || !ctx.save(approve) || !ctx.save(first) || !ctx.save(second))
                return false;
        }
        SignLabel approve{{}, u"批准"_s, u"id-approve"_s};
        SignLabel review{{}, u"审核"_s, u"id-review"_s};
        UserSign first{{}, u"operator1"_s, u"id-approve"_s, {}, {}};
        UserSign second{{}, u"operator1"_s, u"id-review"_s, {}, {}};
        return ctx.save(*user) && ctx.save(approve) && ctx.save(review) && ctx.save(first) && ctx.save(second);
    });
    if (!saved)
        return false;
    Constants::getInstance()->setCurrentUser(
        LocalStore::shared().findFirst<SystemUser>(u"username"_s, u"admin001"_s).value);
    return true;
}

// The signature tab of `page` lists `count` signatures of operator1, every one as the
// reading's own (none marked "[非此数据的签名]"), under `note` (none: no notice at all).
bool listsTheSignature(QVDeviceInfoViewController *page, qsizetype count, const QString &note)
{
    auto *list = qobject_cast<QVSignListViewController *>(page->signListVC());
    if (!list) {
        qWarning("the page has no signature tab");
        return false;
    }
    const QString apart = localizedString(u"[非此数据的签名]"_s);
    const auto listed = [&] {
        const SignatureListModel &model = *list->model();
        bool right = model.rows().size() == count;
        for (const SignatureListModel::Row &row : model.rows())
            right &= !row.notItsOwn && row.username == u"operator1"_s;
        for (int r = 0; r < model.rowCount(); ++r) {
            for (int c = 0; c < model.columnCount(); ++c)
                right &= !model.data(model.index(r, c), Qt::DisplayRole).toString().contains(apart);
        }
        const QString notice = list->notice()->isHidden() ? QString() : list->notice()->text();
        return right && (note.isEmpty() ? notice.isEmpty() : notice.contains(note) && !notice.contains(u'\n'));
    };
    if (QTest::qWaitFor(listed, TestSupport::kPatienceMs))
        return true;
    QStringList shown;
    for (const SignatureListModel::Row &row : list->model()->rows())
        shown << row.username + (row.notItsOwn ? u" "_s + apart : QString());
    qWarning("the signature tab lists [%s] under \"%s\", not %lld signature(s) of operator1 under \"%s\"",
             qPrintable(shown.join(u", "_s)), qPrintable(list->notice()->isHidden() ? QString() : list->notice()->text()),
             qlonglong(count), qPrintable(note));
    return false;
}

int exports = 0;

// What the exports of the filtered view list of the signatures: the PDF's signature page as
// a picture (pdftoppm), and the workbook's signature sheet, the ACVN labels and the CSF
// signatures as text. False, naming each, where a format does not list operator1's signature
// as the reading's with what the file shows otherwise: the limits shown are not those signed,
// and (but in the CSF, which keeps the whole reading) the records are a range of it.
bool writeExportSummary(const QString &exported)
{
    QStringList lines;
    QStringList faults;
    const QString limitsNote = localizedString(u"显示的阈值不是签名时的阈值"_s);
    const QString rangeFormat = localizedString(u"签名针对整份数据:从%1$@至%2$@,共%3$@条记录"_s);
    const QString rangeNote = rangeFormat.left(rangeFormat.indexOf(u"%1"_s));
    const QString apart = localizedString(u"[非此数据的签名]"_s);
    const auto bothNotes = [&](const QString &text) { return text.contains(limitsNote) && text.contains(rangeNote); };

    const QString pdf = exported + u".pdf"_s;
    const QStringList pages = PdfInspection::pages(pdf);
    bool pdfListed = false;
    for (int p = 0; p < pages.size(); ++p) {
        if (!pages.at(p).contains(localizedString(u"签名信息"_s)))
            continue;
        PdfInspection::render(pdf, p + 1, 110).save(exported + u"-pdf-signatures.png"_s);
        lines << u"PDF signature page:"_s << pages.at(p).simplified();
        pdfListed |= pages.at(p).contains(u"operator1"_s) && bothNotes(pages.at(p).simplified())
                     && !pages.at(p).contains(apart);
    }
    if (!pdfListed)
        faults << u"the PDF has no signature page listing operator1 with both notes"_s;
    QString error;
    if (const std::optional<XlsxReader::Workbook> book = XlsxReader::read(exported + u".xlsx"_s, &error)) {
        if (const XlsxReader::Sheet *sheet = book->sheet(localizedString(u"签名信息"_s))) {
            lines << u"workbook signature sheet:"_s;
            QStringList cells;
            for (auto it = sheet->cells.cbegin(); it != sheet->cells.cend(); ++it) {
                const QString value = it.value().kind == XlsxReader::Cell::Number ? QString::number(it.value().number)
                                                                                    : it.value().text;
                lines << u"  %1%2: %3"_s.arg(QChar(u'A' + it.key().second)).arg(it.key().first + 1).arg(value);
                cells << value;
            }
            if (!cells.contains(u"operator1"_s) || !bothNotes(cells.join(u'\n')))
                faults << u"the workbook's signature sheet does not list operator1 with both notes"_s;
        } else {
            lines << u"workbook: no signature sheet"_s;
            faults << u"the workbook has no signature sheet"_s;
        }
    } else {
        lines << u"workbook unreadable: "_s + error;
        faults << u"the workbook is unreadable: "_s + error;
    }
    QFile acvn(exported + u".acvn"_s);
    qsizetype acvnListed = -1;
    if (acvn.open(QIODevice::ReadOnly)) {
        const std::shared_ptr<Device> archived = Device::unarchive(acvn.readAll());
        lines << u"ACVN labels:"_s;
        if (archived && archived->deviceLabel) {
            acvnListed = 0;
            for (const std::shared_ptr<DeviceLabelModel> &label : *archived->deviceLabel) {
                lines << u"  %1 | %2 | %3"_s.arg(label->username, label->name, label->label);
                acvnListed += label->username == u"operator1"_s && bothNotes(label->label) ? 1 : 100;
            }
        }
    }
    if (acvnListed != 1)
        faults << u"the ACVN does not carry operator1's signature alone, with both notes"_s;
    QFile csf(exported + u".csf"_s);
    qsizetype csfListed = -1;
    if (csf.open(QIODevice::ReadOnly)) {
        if (const std::optional<QJsonValue> document = QVCommonFileCreator::decodeCSF(csf.readAll(), &error)) {
            lines << u"CSF signatures:"_s;
            csfListed = 0;
            for (const QJsonValue &sign : document->toObject().value(u"Parameter"_s).toObject().value(u"Signs"_s).toArray()) {
                const QString meaning = sign[u"Meaning"_s].toString();
                lines << u"  %1 | %2 | %3"_s.arg(sign[u"Username"_s].toString(), sign[u"Fullname"_s].toString(), meaning);
                csfListed += sign[u"Username"_s].toString() == u"operator1"_s && meaning.contains(limitsNote) ? 1 : 100;
            }
        }
    }
    if (csfListed != 1)
        faults << u"the CSF does not carry operator1's signature alone, with the limits note"_s;
    for (const QString &fault : std::as_const(faults))
        qWarning("%s", qPrintable(fault));
    QFile text(exported + u".txt"_s);
    if (!text.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    text.write(lines.join(u'\n').toUtf8() + '\n');
    return faults.isEmpty();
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

    bool ok = true;
    ComplianceWalk::Camera camera(folder, u"signing"_s, suffix);
    auto shoot = [&](const QString &step) { camera.shoot(step); };

    ComplianceWalk::FinishedLogger logger;
    bool signing = false;
    bool editing = false;
    bool filtering = false;
    bool exporting = false;
    QDateTime filterFrom, filterTo;
    ScopedModalRunner runner([&](QVBaseWindowController &window) {
        if (editing) {
            window.open();
            if (auto *editor = qobject_cast<QVAlertEditWndController *>(&window)) {
                // Limits in order, each level beyond the one before, in every row in force.
                const std::pair<QVAlertEditWndController::Row, const char *> limits[] = {
                    {QVAlertEditWndController::H1, "10.0"}, {QVAlertEditWndController::H2, "20.0"},
                    {QVAlertEditWndController::H3, "30.0"}, {QVAlertEditWndController::L1, "2.0"},
                    {QVAlertEditWndController::L2, "-5.0"}, {QVAlertEditWndController::HH, "80.0"},
                    {QVAlertEditWndController::HL, "20.0"}};
                for (const auto &[row, value] : limits) {
                    if (editor->valueField(row)->isEnabled())
                        editor->valueField(row)->setText(QString::fromLatin1(value));
                }
                shoot(u"threshold-editor"_s);
                editor->save();
            } else if (auto *alert = qobject_cast<QVAlertWndController *>(&window)) {
                shoot(u"threshold-editor-refused"_s);
                alert->defineButtonClick();
            } else {
                window.close();
            }
            return 0;
        }
        if (filtering) {
            window.open();
            if (auto *filter = qobject_cast<QVDateFilterWndController *>(&window)) {
                filter->startDate()->setDateTime(filterFrom);
                filter->endDate()->setDateTime(filterTo);
                shoot(u"filter"_s);
                filter->defineButtonClick();
            } else {
                window.close();
            }
            return 0;
        }
        if (exporting) {
            if (auto *progress = qobject_cast<QVProgressWndController *>(&window)) {
                progress->open();
                (void)QTest::qWaitFor([progress] { return !progress->isVisible(); }, 120000);
                return progress->result();
            }
            window.open();
            if (auto *alert = qobject_cast<QVAlertWndController *>(&window)) {
                shoot(u"exported-%1"_s.arg(++exports));
                alert->defineButtonClick();
            } else {
                window.close();
            }
            return 0;
        }
        if (auto *password = qobject_cast<QVDevicePasswordWndController *>(&window)) {
            password->psdTF()->setText(u"246810"_s);
            password->defineButtonClick();
            return 0;
        }
        if (!signing) {
            if (auto *alert = qobject_cast<QVAlertWndController *>(&window))
                alert->defineButtonClick();
            return 0;
        }
        window.open();
        if (auto *grant = qobject_cast<QVGrantWndController *>(&window)) {
            grant->usernameField()->setText(u"operator1"_s);
            grant->passwordField()->setText(u"abc123"_s);
            shoot(u"authorisation"_s);
            grant->defineButtonClick();
        } else if (auto *select = qobject_cast<QVSignListSelectWndController *>(&window)) {
            select->signTableView()->selectRow(0);
            shoot(u"meaning"_s);
            select->defineButtonClick();
        } else if (auto *alert = qobject_cast<QVAlertWndController *>(&window)) {
            shoot(u"done"_s);
            alert->defineButtonClick();
        } else {
            window.close();
        }
        return 0;
    });

    ComplianceWalk::LoggerWindow shown;
    if (!shown.plugInAndStore())
        return 1;
    QVMainViewController *main = shown.main;
    auto *history = main->findChild<QVHistoryViewController *>();
    if (!history)
        return 1;
    QVTopContainerViewController *toolbar = main->topContainerVC();
    toolbar->toolbarDidClick(toolbar->buttonWithTag(QVTopContainerViewController::TagHistory));
    QVHistoryCenterViewController *list = history->centerVC();
    if (!QTest::qWaitFor([&] { return list->datas().size() == 1; }, TestSupport::kPatienceMs)) {
        qWarning("the data set never reached the history list");
        return 1;
    }
    list->tableView()->selectRow(0);
    list->showDetails();
    if (!QTest::qWaitFor([&] { return history->deviceInfoVC() != nullptr; }, TestSupport::kPatienceMs))
        return 1;
    QVDeviceInfoViewController *page = history->deviceInfoVC();
    if (!QTest::qWaitFor([&] { return page->isSupportSign(); }, TestSupport::kPatienceMs)) {
        qWarning("signing is not offered for the stored data set");
        return 1;
    }
    shoot(u"opened"_s);
    signing = true;
    page->signData();
    signing = false;
    page->centerContainerVC()->pzTabView()->selectAtIndex(2, true);
    shoot(u"list"_s);
    if (LocalStore::shared().count<DeviceLabel>().value != 1) {
        qWarning("the data set was not signed");
        ok = false;
    }
    ok &= listsTheSignature(page, 1, {});
    // The Device page shows the same reading, the logger just read: its visible threshold
    // button opens the editor, the limits change, and the signature tab there lists the
    // reading's signature under the note that the limits shown are not those signed.
    QVDeviceInfoViewController *live = main->operatorContainerVC()->deviceInfoVC();
    toolbar->toolbarDidClick(toolbar->buttonWithTag(QVTopContainerViewController::TagInfo));
    const QString logid = page->device()->logid.value_or(QString());
    if (!QTest::qWaitFor([&] { return live->isVisible() && live->device() && live->device()->logid == logid; },
                         TestSupport::kPatienceMs)) {
        qWarning("the Device page does not show the reading signed");
        return 1;
    }
    QToolButton *thresholds = live->boardVC()->editButton();
    live->centerContainerVC()->pzTabView()->selectAtIndex(0, true);
    if (!QTest::qWaitFor([&] { return thresholds->isVisible() && thresholds->isEnabled(); }, TestSupport::kPatienceMs)) {
        qWarning("the Device page offers no threshold button");
        return 1;
    }
    shoot(u"device-page"_s);
    const DevicePtr before = live->device();
    editing = true;
    QTest::mouseClick(thresholds, Qt::LeftButton);
    editing = false;
    const DevicePtr edited = live->device();
    if (!edited || edited == before || !edited->config || !edited->config->TempAlarmHigh1
        || std::abs(*edited->config->TempAlarmHigh1 - 10.0) > 1e-9) {
        qWarning("the Device page does not show the limit changed");
        ok = false;
    }
    shoot(u"device-limit-changed"_s);
    live->centerContainerVC()->pzTabView()->selectAtIndex(2, true);
    shoot(u"device-list-limit-changed"_s);
    ok &= listsTheSignature(live, 1, localizedString(u"显示的阈值不是签名时的阈值"_s));
    // The history page goes on showing the reading as stored: its limits, and its signature
    // with no note.
    toolbar->toolbarDidClick(toolbar->buttonWithTag(QVTopContainerViewController::TagHistory));
    page->centerContainerVC()->pzTabView()->selectAtIndex(2, true);
    shoot(u"list-after-device-edit"_s);
    ok &= listsTheSignature(page, 1, {});
    const DevicePtr stored = page->device();
    if (!stored || !stored->config || !stored->config->TempAlarmHigh1 || std::abs(*stored->config->TempAlarmHigh1 - 8.0) > 1e-9) {
        qWarning("the history page took the limits changed on the Device page");
        ok = false;
    }
    toolbar->toolbarDidClick(toolbar->buttonWithTag(QVTopContainerViewController::TagInfo));
    // Filter data: records 10 to 29.
    page = live;
    const DevicePtr reading = page->device();
    filterFrom = *reading->RecordList.at(10).date;
    filterTo = *reading->RecordList.at(29).date;
    filtering = true;
    page->filterDateAction();
    (void)QTest::qWaitFor([&] { return page->isFilter(); }, TestSupport::kPatienceMs);
    filtering = false;
    if (!page->isFilter()) {
        qWarning("the Device page was not filtered");
        ok = false;
    }
    page->centerContainerVC()->pzTabView()->selectAtIndex(0, true);
    shoot(u"filtered"_s);
    // Export, every format.
    const QString exported = QStringLiteral("%1/signing-export-%2").arg(folder, suffix);
    DeviceExportAction::setSavePathChooser([&](QWidget *, const QString &, ExportFormat format) {
        return std::optional<QString>(exported + u'.' + ExportFormats::extension(format));
    });
    exporting = true;
    for (quint64 format = 0; format < 4; ++format) {
        page->exportAction()->exportData(format);
        QTest::qWait(300);
    }
    exporting = false;
    DeviceExportAction::setSavePathChooser({});
    ok &= writeExportSummary(exported);
    QVMainWindowManager::shareInstance().releaseMainWindow();
    return ok && camera.ok() ? 0 : 1;
}
