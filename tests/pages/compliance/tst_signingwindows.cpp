#include "devices/usb/UsbDevice.h"
#include "foundation/store/SignatureBinding.h"
#include "foundation/Constants.h"
#include "foundation/ImportedMark.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PlainText.h"
#include "foundation/model/DeviceLabelModel.h"
#include "frame/compliance/SignMeanings.h"
#include "pages/compliance/signing/QVGrantWndController.h"
#include "pages/compliance/signing/QVSignListSelectWndController.h"
#include "pages/compliance/signing/QVSignListViewController.h"
#include "pages/compliance/signing/SignatureListModel.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVTableView.h"
#include "toolkit/QVTextField.h"
#include "toolkit/QVVerticalSecureTextField.h"
#include "support/StoreTestProfile.h"
#include "support/TestSupport.h"

#include "support/ComplianceTestSupport.h"
#include "support/SuiteMain.h"
#include "support/Waits.h"
#include "support/StoredReadings.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace {

const QDateTime t0(QDate(2026, 3, 1), QTime(9, 0));

using SigningAttempt = QPair<QString, QString>; // name, password

struct GrantRun
{
    QStringList alerts;
    QStringList callbacks; // "user success exceeded"
};

// One authorisation dialog: the attempts in turn while it is open, then cancel if it is
// still open.
GrantRun runGrant(const QList<SigningAttempt> &attempts)
{
    GrantRun run;
    ModalScript script;
    script.onWindow = [&](QVBaseWindowController &window) {
        auto *grant = qobject_cast<QVGrantWndController *>(&window);
        QVERIFY(grant);
        QVERIFY(!Constants::getInstance()->signUser());
        QCOMPARE(grant->autoCloseWithDefineButton(), false);
        for (const SigningAttempt &attempt : attempts) {
            grant->usernameField()->setText(attempt.first);
            grant->passwordField()->setText(attempt.second);
            grant->defineButtonClick();
        }
        grant->closeWindowClick();
    };
    QVGrantWndController::showWithDefineCallback([&run](const SystemUser &user, bool success, bool exceeded) {
        run.callbacks.append(u"%1 %2 %3"_s.arg(user.username).arg(success).arg(exceeded));
    });
    run.alerts = script.alerts;
    return run;
}

QStringList column(const QAbstractItemModel &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, column).data().toString());
    return texts;
}

void storeMeanings()
{
    for (const auto &[label, id] : {std::pair{u"批准"_s, u"id-approve"_s}, std::pair{u"审核"_s, u"id-review"_s}}) {
        SignLabel meaning{{}, label, id};
        QVERIFY(LocalStore::shared().save(meaning));
    }
    // Assigned twice, and once a meaning deleted since: each listed meaning once.
    for (const QString &id : {u"id-review"_s, u"id-approve"_s, u"id-review"_s, u"id-deleted"_s}) {
        UserSign assignment{{}, u"operator1"_s, id, {}, {}};
        QVERIFY(LocalStore::shared().save(assignment));
    }
}

void makeOperatorASigner()
{
    QVERIFY(LocalStore::shared().saveAndWait([](StoreContext &ctx) {
        std::optional<SystemUser> user = ctx.findFirst<SystemUser>(u"username"_s, u"operator1"_s);
        user->initFlag = 1;
        user->authority = 2;
        return ctx.save(*user);
    }));
}

// The reading stored under `logid` as the history opens it (stored first when it is not);
// one without an id is no stored reading.
DevicePtr signingDataSet(const QString &logid)
{
    if (logid.isEmpty())
        return std::make_shared<UsbDevice>();
    if (StoredReadings::shownDigest(logid).isEmpty())
        StoredReadings::store(logid, int(qHash(logid) % 50));
    const DeviceLog log = *LocalStore::shared().findFirst<DeviceLog>(u"logid"_s, logid).value;
    DevicePtr device = Device::unarchive(log.data);
    device->logid = logid;
    return device;
}

// A signature made here on the reading stored under `logid`.
void storeSignature(const QString &logid, const QString &label, const QDateTime &when)
{
    signingDataSet(logid);
    DeviceLabel signature{{}, logid, label, u"admin001"_s, u"Ada"_s, when, false,
                          SignatureBinding::ofReading(StoredReadings::shownDigest(logid), logid)};
    QVERIFY(LocalStore::shared().save(signature));
}

} // namespace

class TestSigningWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    void init()
    {
        m_profile = std::make_unique<StoreTestProfile>();
        storeComplianceUsers();
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        Constants::getInstance()->setSignUser(std::nullopt);
    }
    void cleanup()
    {
        Constants::getInstance()->setCurrentUser(std::nullopt);
        Constants::getInstance()->setSignUser(std::nullopt);
        m_profile.reset();
    }

    void authorisation_data()
    {
        QTest::addColumn<QList<SigningAttempt>>("attempts");
        QTest::addColumn<QStringList>("alerts");
        QTest::addColumn<QStringList>("callbacks");
        QTest::newRow("authorised: closed, then told")
            << QList<SigningAttempt>{{u"operator1"_s, u"x"_s}, {u"operator1"_s, u"abc123"_s}, {u"admin001"_s, u"abc123"_s}}
            << QStringList{u"密码错误"_s} << QStringList{u"operator1 1 0"_s};
        QTest::newRow("tries used up: closed, told, then the notice")
            << QList<SigningAttempt>{{u"operator1"_s, u"x1"_s}, {u"operator1"_s, u"x2"_s}, {u"operator1"_s, u"x3"_s}}
            << QStringList{u"密码错误"_s, u"密码错误"_s, u"登录失败,超出尝试次数,禁止签名"_s}
            << QStringList{u"operator1 0 1"_s};
        QTest::newRow("refusals keep it open; cancel tells nothing")
            << QList<SigningAttempt>{{u""_s, u""_s}, {u"nobody"_s, u"abc123"_s}}
            << QStringList{u"请输入用户名"_s, u"用户不存在"_s} << QStringList{};
    }
    void authorisation()
    {
        QFETCH(QList<SigningAttempt>, attempts);
        QFETCH(QStringList, alerts);
        QFETCH(QStringList, callbacks);
        makeOperatorASigner();
        // A stale signer of an earlier attempt is forgotten when the dialog opens.
        Constants::getInstance()->setSignUser(storedUser(u"admin001"_s));
        const GrantRun run = runGrant(attempts);
        QCOMPARE(run.alerts, alerts);
        QCOMPARE(run.callbacks, callbacks);
        QCOMPARE(Constants::getInstance()->signUser().has_value(), callbacks.value(0).endsWith(u" 1 0"_s));
    }

    // The signature reaches the list of the data set shown, not another one; the signer's
    // authorisation ends with the dialog.
    void signingShowsInTheList()
    {
        makeOperatorASigner();
        storeMeanings();
        storeSignature(u"LOG-1"_s, u"审核"_s, t0);
        QVSignListViewController shown;
        shown.setDevice(signingDataSet(u"LOG-1"_s));
        QVSignListViewController other;
        other.setDevice(signingDataSet(u"LOG-2"_s));
        QCOMPARE(shown.model()->rowCount(), 1);
        QCOMPARE(other.model()->rowCount(), 0);

        const SystemUser signer = storedUser(u"operator1"_s);
        Constants::getInstance()->setSignUser(signer);
        ModalScript script;
        script.onWindow = [](QVBaseWindowController &window) {
            auto *dialog = qobject_cast<QVSignListSelectWndController *>(&window);
            QVERIFY(dialog);
            QCOMPARE(dialog->userNameLabel()->text(), u"签名用户:Bo"_s);
            QCOMPARE(column(*dialog->signTableView()->model(), 0), (QStringList{u"批准"_s, u"审核"_s}));
            QVERIFY(dialog->defineButton()->isEnabled());
            dialog->defineButtonClick();
            dialog->signTableView()->selectRow(0);
            QVERIFY(dialog->defineButton()->isEnabled());
            dialog->defineButtonClick();
        };
        QVERIFY(QVSignListSelectWndController::showWithUser(signer, u"LOG-1"_s, StoredReadings::shownDigest(u"LOG-1"_s)));
        QCOMPARE(script.alerts, (QStringList{u"请选择一个签名"_s, u"签名成功"_s}));
        QCOMPARE(auditTrail(), (QStringList{u"admin001 | 19 | 签名成功"_s, u"admin001 | 19 | 用户operator1签名了数据: LOG-1"_s,
                                            u"admin001 | 8 | 签名用户operator1退出登录"_s}));
        QVERIFY(!Constants::getInstance()->signUser());

        QCOMPARE(shown.model()->rowCount(), 1); // deferred to the next turn of the loop
        QTRY_COMPARE_WITH_TIMEOUT(shown.model()->rowCount(), 2, TestSupport::kPatienceMs);
        QCOMPARE(column(*shown.model(), SignatureListModel::Number), (QStringList{u"1"_s, u"2"_s}));
        QCOMPARE(column(*shown.model(), SignatureListModel::Username), (QStringList{u"admin001"_s, u"operator1"_s}));
        QCOMPARE(column(*shown.model(), SignatureListModel::Name), (QStringList{u"Ada"_s, u"Bo"_s}));
        QCOMPARE(column(*shown.model(), SignatureListModel::Label), (QStringList{u"审核"_s, u"批准"_s}));
        QVERIFY(!column(*shown.model(), SignatureListModel::CreateTime).at(1).isEmpty());
        QCOMPARE(other.model()->rowCount(), 0);
    }

    // Two meanings that look alike, stored by an earlier build or another program (new ones are
    // refused), are never offered or listed as one: their characters that pass for others
    // show as their code, in the signing dialog and in the list of signatures, where a
    // signature made with "InvaIid" is not listed as one made with "Invalid".
    void lookAlikeMeaningsShownApart()
    {
        makeOperatorASigner();
        for (const auto &[label, id] : {std::pair{u"Invalid"_s, u"id-invalid"_s}, std::pair{u"InvaIid"_s, u"id-alike"_s}}) {
            SignLabel meaning{{}, label, id};
            QVERIFY(LocalStore::shared().save(meaning));
            UserSign assignment{{}, u"operator1"_s, id, {}, {}};
            QVERIFY(LocalStore::shared().save(assignment));
        }
        const QString capitalI = PlainText::codeOf(U'I');
        const QStringList apart{capitalI + u"nvalid"_s, capitalI + u"nva"_s + capitalI + u"id"_s};
        const SystemUser signer = storedUser(u"operator1"_s);
        Constants::getInstance()->setSignUser(signer);
        ModalScript script;
        script.onWindow = [&apart](QVBaseWindowController &window) {
            auto &dialog = static_cast<QVSignListSelectWndController &>(window);
            QCOMPARE(column(*dialog.signTableView()->model(), 0), apart);
            dialog.closeWindowClick();
        };
        QVSignListSelectWndController::showWithUser(signer, u"LOG-1"_s, StoredReadings::shownDigest(u"LOG-1"_s));

        // Only the meaning "Invalid" is left; a signature made with its look-alike is not
        // listed as one made with it.
        QVERIFY(SignMeanings::remove(u"id-alike"_s));
        storeSignature(u"LOG-1"_s, u"InvaIid"_s, t0);
        QVSignListViewController list;
        list.setDevice(signingDataSet(u"LOG-1"_s));
        QCOMPARE(column(*list.model(), SignatureListModel::Label), QStringList{apart.at(1)});
        // Alone, a meaning shows as it is.
        QVERIFY(SignMeanings::remove(u"id-invalid"_s));
        list.setDevice(signingDataSet(u"LOG-1"_s));
        QCOMPARE(column(*list.model(), SignatureListModel::Label), QStringList{u"InvaIid"_s});
    }

    void cancelling_data()
    {
        QTest::addColumn<QString>("signer");
        QTest::addColumn<QStringList>("audit");
        QTest::newRow("another user") << u"operator1"_s
                                      << QStringList{u"admin001 | 19 | 用户operator1签名数据失败"_s,
                                                     u"admin001 | 8 | 签名用户operator1退出登录"_s};
        QTest::newRow("the logged-in user stays logged in")
            << u"admin001"_s << QStringList{u"admin001 | 19 | 用户admin001签名数据失败"_s};
    }
    void cancelling()
    {
        QFETCH(QString, signer);
        QFETCH(QStringList, audit);
        const SystemUser user = storedUser(signer);
        Constants::getInstance()->setSignUser(user);
        ModalScript script;
        script.onWindow = [](QVBaseWindowController &window) {
            auto &dialog = static_cast<QVSignListSelectWndController &>(window);
            QVERIFY(dialog.labelList().isEmpty()); // nothing assigned: only cancel is left
            dialog.closeWindowClick();
        };
        QVERIFY(!QVSignListSelectWndController::showWithUser(user, u"LOG-1"_s, StoredReadings::shownDigest(u"LOG-1"_s)));
        QVERIFY(script.alerts.isEmpty());
        QCOMPARE(auditTrail(), audit);
        QVERIFY(LocalStore::shared().findAll<DeviceLabel>().value.isEmpty());
    }

    void listOrderAndSources()
    {
        storeSignature(u"LOG-1"_s, u"B"_s, t0.addSecs(3600));
        storeSignature(u"LOG-1"_s, u"A"_s, t0);
        storeSignature(u"LOG-1"_s, u"C"_s, t0.addSecs(7200));
        QVSignListViewController list;
        list.setDevice(signingDataSet(u"LOG-1"_s));
        QCOMPARE(column(*list.model(), SignatureListModel::Number), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
        QCOMPARE(column(*list.model(), SignatureListModel::Label), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
        QCOMPARE(list.model()->columnCount(), 5);
        list.resize(1000, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list, TestSupport::kPatienceMs));
        QHeaderView *header = list.tableView()->horizontalHeader();
        QVERIFY(header->isVisible());
        QCOMPARE(header->height(), 40);
        QCOMPARE(header->count(), 5);
        QCOMPARE(header->sectionSize(4), 260);

        // A data set without an id leaves the list as it was.
        list.setDevice(signingDataSet(QString()));
        QCOMPARE(list.model()->rowCount(), 3);

        // A data set from a file shows the store's signatures of its id, as made here, and
        // follows a signing of that id; what it carries, only when the store holds none.
        QList<std::shared_ptr<DeviceLabelModel>> carried;
        for (const QString &label : {u"Z"_s, u"Y"_s}) {
            auto model = std::make_shared<DeviceLabelModel>();
            model->label = label;
            model->username = u"elsewhere"_s;
            model->createTime = t0;
            carried.append(model);
        }
        DevicePtr imported = signingDataSet(u"LOG-1"_s);
        imported->deviceLabel = carried;
        imported->fromDataFile = true;
        list.setDevice(imported);
        QCOMPARE(column(*list.model(), SignatureListModel::Label), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
        QVERIFY(!column(*list.model(), SignatureListModel::Username).join(u' ').contains(ImportedMark::mark()));
        storeSignature(u"LOG-1"_s, u"D"_s, t0.addSecs(9000));
        NotificationCenter::sharedInstance().post(u"notification_sign_data"_s, u"LOG-1"_s);
        QTRY_COMPARE_WITH_TIMEOUT(column(*list.model(), SignatureListModel::Label),
                                  (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s}), TestSupport::kPatienceMs);

        DevicePtr elsewhere = signingDataSet(u"LOG-ELSEWHERE"_s);
        elsewhere->deviceLabel = carried;
        elsewhere->fromDataFile = true;
        list.setDevice(elsewhere);
        QCOMPARE(column(*list.model(), SignatureListModel::Label), (QStringList{u"Z"_s, u"Y"_s}));
        // Carried from a file, so marked imported.
        QCOMPARE(column(*list.model(), SignatureListModel::Username),
                 QStringList(2, u"elsewhere "_s + ImportedMark::mark()));
    }

    // The columns are sized from the rows the list shows, widened as others are scrolled into
    // view: a long list is not measured row by row on the main thread, and no text shown is
    // cut.
    void columnsSizedFromTheRowsShown()
    {
        const QString longName = u"Quality Assurance Department of the Northern Warehouse, Night Shift"_s;
        const auto carrying = [&](int count, int longAt) {
            QList<std::shared_ptr<DeviceLabelModel>> carried;
            for (int i = 0; i < count; ++i) {
                auto model = std::make_shared<DeviceLabelModel>();
                model->label = u"批准"_s;
                model->username = u"qa"_s;
                model->name = i == longAt ? longName : u"QA"_s;
                model->createTime = t0.addSecs(i);
                carried.append(model);
            }
            DevicePtr reading = signingDataSet(QString());
            reading->deviceLabel = carried;
            return reading;
        };
        QVSignListViewController list;
        list.resize(1000, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list, TestSupport::kPatienceMs));
        QHeaderView *header = list.tableView()->horizontalHeader();
        const int least = header->sectionSize(SignatureListModel::Name);
        const auto fitsLongName = [&] {
            const int column = header->sectionSize(SignatureListModel::Name);
            return column > least && column >= list.tableView()->fontMetrics().horizontalAdvance(longName) / 2;
        };

        list.setDevice(carrying(3000, 2900));
        QCOMPARE(list.model()->rowCount(), 3000);
        QCOMPARE(header->sectionSize(SignatureListModel::Name), least);
        // The table lays out its new rows (its scroll range) once events are handled.
        QCoreApplication::processEvents();
        QCOMPARE(header->sectionSize(SignatureListModel::Name), least);
        list.tableView()->scrollTo(list.model()->index(2900, SignatureListModel::Name));
        QVERIFY(fitsLongName());
        const int widened = header->sectionSize(SignatureListModel::Name);
        // Scrolled away again, the column keeps what it showed.
        list.tableView()->scrollToTop();
        QCOMPARE(header->sectionSize(SignatureListModel::Name), widened);

        // Other rows loaded: sized afresh, from the first rows shown.
        list.setDevice(carrying(3000, 1));
        QVERIFY(fitsLongName());
        list.setDevice(carrying(3000, 2999));
        QCOMPARE(header->sectionSize(SignatureListModel::Name), least);
    }

    // A file's reading carrying thousands of signatures has them listed off the main thread:
    // until they have all been read the list holds none and says it is loading, then shows
    // them whole with the rows under its id not bound to it; a list asked for meanwhile is
    // the one shown, and a failed read says why over an empty list.
    void longFileListShownWholeOnceRead()
    {
        const QByteArray fileDigest(32, 'f');
        const auto fileReading = [&](const QString &logid, int count) {
            QList<std::shared_ptr<DeviceLabelModel>> carried;
            for (int i = 0; i < count; ++i) {
                auto model = std::make_shared<DeviceLabelModel>();
                model->logid = logid;
                model->label = u"批准"_s;
                model->username = u"qa%1"_s.arg(i);
                model->name = u"QA"_s;
                model->createTime = t0.addSecs(i);
                carried.append(model);
            }
            DevicePtr reading = std::make_shared<UsbDevice>();
            reading->logid = logid;
            reading->deviceLabel = carried;
            reading->signatureBinding = fileDigest;
            reading->fromDataFile = true;
            return reading;
        };
        // Stored under the file's id: one of its own signatures as its import stored it, and
        // one bound to other data.
        for (const QByteArray &digest : {fileDigest, QByteArray(32, 'a')}) {
            DeviceLabel row{{}, u"LOG-FILE"_s, u"审核"_s, u"kept"_s, u"Kept"_s, t0.addSecs(-60), true, digest};
            QVERIFY(LocalStore::shared().save(row));
        }
        QVSignListViewController list;
        list.resize(1000, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list, TestSupport::kPatienceMs));
        list.setDevice(fileReading(u"LOG-SHORT"_s, 3));
        QCOMPARE(list.model()->rowCount(), 3);
        QVERIFY(!list.isLoading());

        const DevicePtr reading = fileReading(u"LOG-FILE"_s, 2500);
        list.setDevice(reading);
        QVERIFY(list.isLoading());
        QCOMPARE(list.model()->rowCount(), 0);
        QVERIFY(list.notice()->isVisibleTo(&list));
        QCOMPARE(list.notice()->text(), u"正在读取签名记录…"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!list.isLoading(), TestSupport::kPatienceMs);
        QCOMPARE(list.model()->rowCount(), 2501);
        QCOMPARE(list.model()->index(0, SignatureListModel::Username).data().toString().startsWith(u"qa0"_s), true);
        QCOMPARE(list.model()->index(2500, SignatureListModel::Username).data().toString().startsWith(u"kept"_s), true);
        QVERIFY(list.notice()->text().contains(u"有1个不是对此数据所做的签名"_s));

        // Another reading asked for while one is read: only the last is shown.
        list.setDevice(reading);
        list.setDevice(fileReading(u"LOG-SHORT"_s, 3));
        QVERIFY(!list.isLoading());
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(list.model()->rowCount(), 3);
        QVERIFY(!list.notice()->isVisibleTo(&list));

        // The store cannot be read: nothing listed, no row of the reading shown before left
        // under the next, and the list says why; read at once or off the main thread alike.
        QCOMPARE(list.model()->rowCount(), 3);
        LocalStore::shared().close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"cannot be read"_s));
        list.setDevice(fileReading(u"LOG-OTHER"_s, 3));
        QVERIFY(!list.isLoading());
        QCOMPARE(list.model()->rowCount(), 0);
        QVERIFY(list.notice()->isVisibleTo(&list));
        QVERIFY2(list.notice()->text().startsWith(u"签名记录读取失败："_s), qPrintable(list.notice()->text()));
        list.setDevice(reading);
        QVERIFY(list.isLoading());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"cannot be read"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!list.isLoading(), TestSupport::kPatienceMs);
        QCOMPARE(list.model()->rowCount(), 0);
        QVERIFY(list.notice()->isVisibleTo(&list));
        QVERIFY2(list.notice()->text().startsWith(u"签名记录读取失败："_s), qPrintable(list.notice()->text()));
        QVERIFY(LocalStore::shared().open(m_profile->storePath()));
    }

private:
    std::unique_ptr<StoreTestProfile> m_profile;
};

CORVANE_TEST_MAIN(TestSigningWindows)
#include "tst_signingwindows.moc"
