#include "FakeScheduler.h"
#include "HistoryFixtures.h"

#include "cloud/QVCloundUser.h"
#include "foundation/store/SignatureBinding.h"
#include "foundation/Constants.h"
#include "foundation/store/LocalStore.h"
#include "frame/progress/QVProgressWndController.h"
#include "pages/history/jobs/HistoryData.h"
#include "pages/history/jobs/HistoryImport.h"
#include "pages/history/list/HistoryCells.h"
#include "pages/history/list/QVHistoryCenterViewController.h"
#include "pages/history/panel/QVHistoryRightViewController.h"
#include "pages/history/remark/QVCmmtVC.h"
#include "foundation/model/DeviceLabelModel.h"
#include "reports/files/AcvnFile.h"
#include "reports/files/DataSetEntries.h"
#include "reports/files/QVCommonFileCreator.h"
#include "support/InterfaceLanguage.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/cloud/LocalCloudServer.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVTableView.h"
#include "toolkit/QVTextField.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QSemaphore>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// The list with its panel, shown, with every modal window answered by the test.
struct Page
{
    FakeScheduler clock;
    QVHistoryRightViewController panel{nullptr, &clock};
    QVHistoryCenterViewController list{nullptr, &clock};
    QList<QList<DevicePtr>> opened;
    QStringList toasts;
    QStringList messages;
    bool confirm = true;
    std::function<void(QVCmmtVC &)> onRemark;
    std::function<void()> onMessage;
    QPointer<QVProgressWndController> progress; // the last progress window shown
    ScopedModalRunner runner{[this](QVBaseWindowController &window) {
        if (auto *alert = qobject_cast<QVAlertWndController *>(&window)) {
            messages.append(alert->infoView()->text());
            if (onMessage)
                onMessage();
            if (confirm && alert->defineButton()->isVisibleTo(alert))
                alert->defineButton()->clickCallback()();
        } else if (auto *shown = qobject_cast<QVProgressWndController *>(&window)) {
            // Shown as a modal run shows it, without waiting for it.
            shown->show();
            progress = shown;
        } else if (auto *editor = qobject_cast<QVCmmtVC *>(&window)) {
            if (onRemark)
                onRemark(*editor);
        }
        return 0;
    }};

    Page()
    {
        list.setRightVC(&panel);
        list.setSelectCallback([this](const QList<DevicePtr> &devices, const QString &toast) {
            opened.append(devices);
            toasts.append(toast);
        });
        list.resize(1200, 800);
        list.show();
        settle();
    }
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!list.isLoading(), TestSupport::kPatienceMs); }
    void reload()
    {
        list._initData();
        settle();
    }
    void choose(const QList<int> &rows)
    {
        QItemSelectionModel *selection = list.tableView()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(list.tableView()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void chooseFirst(int count)
    {
        QList<int> rows;
        for (int i = 0; i < count; ++i)
            rows.append(i);
        choose(rows);
    }
};

qint64 auditCount(qint16 operation)
{
    return LocalStore::shared().count<UserLog>(StoreQuery::byAttribute(u"opttype"_s, operation)).value;
}

qint64 rowsOf(const char *entity)
{
    if (qstrcmp(entity, "DeviceLog") == 0)
        return LocalStore::shared().count<DeviceLog>().value;
    if (qstrcmp(entity, "DeviceLabel") == 0)
        return LocalStore::shared().count<DeviceLabel>().value;
    return LocalStore::shared().count<UserLog>().value;
}

// Records enough for an import to read, parse and convert in several steps each.
constexpr int kLongImport = 20000;

// A CSF file of `records` records with `entries` signatures and as many audit entries, all
// of one second.
QString signedCsf(const QTemporaryDir &dir, int records, int entries)
{
    const DevicePtr source = HistoryFixtures::reading(u"KQ51H"_s, u"IMP-3"_s, 0, records);
    source->logid = u"signed-data-set"_s;
    QJsonObject document = *QVCommonFileCreator().exportDocument(*source);
    QJsonArray signs, logs;
    for (int i = 0; i < entries; ++i) {
        signs.append(QJsonObject{{u"Time"_s, u"2024-05-01T09:00:00"_s}, {u"Meaning"_s, u"审核"_s},
                                 {u"Username"_s, u"qa%1"_s.arg(i)}, {u"Fullname"_s, u"QA %1"_s.arg(i)},
                                 {u"logid"_s, u"signed-data-set"_s}});
        logs.append(QJsonObject{{u"CreatedAt"_s, u"2024-05-01T08:30:00"_s}, {u"Details"_s, u"entry %1"_s.arg(i)},
                                {u"Username"_s, u"qa"_s}, {u"loginid"_s, u"session-1"_s}, {u"opttype"_s, 18},
                                {u"type"_s, 1}});
    }
    QJsonObject parameter = document.value(u"Parameter"_s).toObject();
    parameter.insert(u"Signs"_s, signs);
    parameter.insert(u"Logs"_s, logs);
    document.insert(u"Parameter"_s, parameter);
    const QString path = dir.filePath(u"signed.csf"_s);
    QFile file(path);
    const std::optional<QByteArray> bytes = QVCommonFileCreator::encodeCSF(document);
    if (!bytes || !file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class TestHistoryPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    void cleanup() { Constants::getInstance()->setCurrentUser(std::nullopt); }

    void opensThirtyAndRefusesTheThirtyFirst()
    {
        StoreTestProfile profile;
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < 31; ++i)
            HistoryFixtures::storeUsb(u"SN%1"_s.arg(i), now.addSecs(-60 * (i + 1)));
        Page page;
        QCOMPARE(page.list.datas().size(), 31);

        page.chooseFirst(30);
        page.list.showDetails();
        QTRY_COMPARE_WITH_TIMEOUT(page.opened.size(), 1, TestSupport::kPatienceMs);
        QCOMPARE(page.opened.first().size(), 30);
        QVERIFY(page.messages.isEmpty());
        // Every opening gets new identifiers and keeps the data set's key.
        const QString firstIdentifier = *page.opened.first().first()->identifier;
        QCOMPARE(*page.opened.first().first()->logid, page.list.datas().first().logid);

        page.chooseFirst(31);
        page.list.showDetails();
        page.list.doubleClickInTableView();
        QCOMPARE(page.messages, (QStringList{u"最多能查看30条历史记录"_s, u"最多能查看30条历史记录"_s}));
        QCOMPARE(page.opened.size(), 1);

        page.choose({0});
        page.list.doubleClickInTableView();
        QTRY_COMPARE_WITH_TIMEOUT(page.opened.size(), 2, TestSupport::kPatienceMs);
        QVERIFY(*page.opened.last().first()->identifier != firstIdentifier);
    }

    void refusesMixedUnitsAndNothingChosen()
    {
        StoreTestProfile profile;
        const QDateTime now = QDateTime::currentDateTime();
        HistoryFixtures::storeUsb(u"C1"_s, now.addSecs(-10), 0);
        HistoryFixtures::storeUsb(u"F1"_s, now.addSecs(-20), 1);
        Page page;
        page.list.showDetails();
        page.chooseFirst(2);
        page.list.showDetails();
        QTRY_COMPARE_WITH_TIMEOUT(page.messages.size(), 2, TestSupport::kPatienceMs);
        QCOMPARE(page.messages, (QStringList{u"请选择需要查看的数据"_s, u"要查看的数据温度单位不一致"_s}));
        QVERIFY(page.opened.isEmpty());
    }

    void deleteRights_data()
    {
        QTest::addColumn<bool>("compliance");
        QTest::addColumn<int>("type");      // -1: nobody logged in
        QTest::addColumn<int>("authority");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("compliance off") << false << -1 << 0 << true;
        QTest::newRow("administrator without bits") << true << 0 << 0 << true;
        QTest::newRow("user with the delete right") << true << 1 << 8 << true;
        QTest::newRow("user with other rights") << true << 1 << 7 << false;
    }

    void deleteRights()
    {
        QFETCH(bool, compliance);
        QFETCH(int, type);
        QFETCH(int, authority);
        QFETCH(bool, allowed);
        StoreTestProfile profile;
        if (compliance)
            QSettings().setValue(u"fda"_s, true);
        if (type >= 0) {
            SystemUser user;
            user.username = u"qa"_s;
            user.type = qint16(type);
            user.status = 0;
            user.authority = qint16(authority);
            Constants::getInstance()->setCurrentUser(user);
        }
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < 4; ++i)
            HistoryFixtures::storeUsb(u"D%1"_s.arg(i), now.addSecs(-60 * (i + 1)));
        Page page;
        page.choose({0, 2, 3});
        // One chosen data set was deleted elsewhere meanwhile: it leaves the list, but only
        // what this deletion removed is reported.
        const QString vanished = page.list.datas().at(3).logid;
        const HistoryRow first = page.list.datas().at(0);
        const HistoryRow second = page.list.datas().at(2);
        QVERIFY(LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
            return ctx.removeAll<DeviceLog>(StoreQuery::byAttribute(u"logid"_s, vanished)) == 1;
        }));
        // The first chosen reading was signed: its signature goes with it.
        DeviceLabel signature;
        signature.logid = first.logid;
        signature.label = u"批准"_s;
        signature.username = u"qa"_s;
        QVERIFY(LocalStore::shared().save(signature));
        page.list.deleteRecord();
        if (!allowed) {
            QCOMPARE(page.messages, QStringList{u"您没有删除数据权限"_s});
            QCOMPARE(rowsOf("DeviceLabel"), 1);
            QCOMPARE(rowsOf("DeviceLog"), 3);
            QCOMPARE(page.list.datas().size(), 4);
            QCOMPARE(auditCount(21), 0);
            return;
        }
        QCOMPARE(page.messages, QStringList{u"是否删除选中的数据?"_s});
        QCOMPARE(rowsOf("DeviceLog"), 1);
        QCOMPARE(rowsOf("DeviceLabel"), 0);
        QCOMPARE(page.list.datas().size(), 1);
        QCOMPARE(auditCount(21), compliance ? 2 : 0);
        if (compliance) {
            QStringList entries;
            for (const UserLog &entry : LocalStore::shared().findAll<UserLog>(u"opttype"_s, 21).value)
                entries.append(entry.logid + u" | "_s + entry.detail);
            // One entry per deleted reading, in its trail: named, with its signatures counted
            // in the form for one; the one deleted elsewhere is not named.
            QCOMPARE(entries, (QStringList{
                                  u"%1 | 删除了1个数据: %2 (%1); 同时删除了1个签名"_s.arg(first.logid, first.logName),
                                  u"%1 | 删除了1个数据: %2 (%1)"_s.arg(second.logid, second.logName)}));
        }
    }

    void deletionNeedsAChoiceAndAConfirmation()
    {
        StoreTestProfile profile;
        HistoryFixtures::storeUsb(u"K"_s, QDateTime::currentDateTime().addSecs(-5));
        Page page;
        page.list.deleteRecord();
        page.choose({0});
        page.confirm = false;
        page.list.deleteRecord();
        QCOMPARE(page.messages, (QStringList{u"请选择需要删除的数据"_s, u"是否删除选中的数据?"_s}));
        QCOMPARE(rowsOf("DeviceLog"), 1);
    }

    void imports_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("opens");
        QTest::newRow("csf") << u"csf"_s << QString() << true;
        QTest::newRow("csf upper-case name") << u"CSF"_s << QString() << true;
        QTest::newRow("csf truncated") << u"csf"_s << u"truncate"_s << false;
        QTest::newRow("csf hostile") << u"csf"_s << u"hostile"_s << false;
        QTest::newRow("acvn") << u"acvn"_s << QString() << true;
        QTest::newRow("acvn truncated") << u"acvn"_s << u"truncate"_s << false;
        QTest::newRow("acvn hostile") << u"acvn"_s << u"hostile"_s << false;
    }

    void imports()
    {
        QFETCH(QString, kind);
        QFETCH(QString, damage);
        QFETCH(bool, opens);
        StoreTestProfile profile;
        QSettings().setValue(u"fda"_s, true);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"reading."_s + kind);
        const DevicePtr source = HistoryFixtures::reading(u"KQ51H"_s, u"IMP-1"_s, 0);
        source->logid = u"file-data-set"_s;
        if (kind.compare(u"acvn"_s, Qt::CaseInsensitive) == 0)
            QVERIFY(AcvnFile::exportAcvn(path, *source, source->RecordList));
        else
            QVERIFY(QVCommonFileCreator().exportCommonFile(path, *source));
        if (!damage.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            if (damage == u"truncate")
                bytes.truncate(bytes.size() * 2 / 3);
            else // the header kept, everything behind it random
                for (qsizetype i = 128; i < bytes.size(); ++i)
                    bytes[i] = char((i * 7919) ^ 0x5a);
            file.resize(0);
            file.seek(0);
            file.write(bytes);
        }
        const qint64 logs = rowsOf("UserLog"), labels = rowsOf("DeviceLabel");
        Page page;
        page.list.setFileChooser([path] { return path; });
        page.list.importCommonFiles();
        if (!opens) {
            QTRY_COMPARE_WITH_TIMEOUT(page.messages.size(), 1, TestSupport::kPatienceMs);
            QVERIFY2(page.messages.first().startsWith(u"文件解析错误,不能导入"_s), qPrintable(page.messages.first()));
            QVERIFY(page.opened.isEmpty());
            // A file that does not read leaves no trace in the store.
            QCOMPARE(rowsOf("UserLog"), logs);
            QCOMPARE(rowsOf("DeviceLabel"), labels);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(page.opened.size(), 1, TestSupport::kPatienceMs);
            QCOMPARE(page.opened.first().first()->RecordList.size(), 20);
            // The file's data is never signed here (SignOffer).
            QVERIFY(page.opened.first().first()->fromDataFile);
            QCOMPARE(page.toasts.first(), kind.toUpper() == u"ACVN" ? u"导入ACVN成功"_s : u"导入CSF成功"_s);
            QCOMPARE(auditCount(20), 1);
        }
        // An imported data set is shown only: it joins neither the store nor the list.
        QCOMPARE(rowsOf("DeviceLog"), 0);
        QVERIFY(page.list.datas().isEmpty());
    }

    // A file that names a reading stored here but holds other data is shown under an id of
    // its own, with the signatures it carries, and the user is told so once. The stored
    // reading's own file is shown as that reading, without a word.
    void importOfAFileNamingAStoredReading_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("forged");
        QTest::newRow("csf, its own") << u"csf"_s << false;
        QTest::newRow("csf, other data") << u"csf"_s << true;
        QTest::newRow("acvn, its own") << u"acvn"_s << false;
        QTest::newRow("acvn, other data") << u"acvn"_s << true;
    }
    void importOfAFileNamingAStoredReading()
    {
        QFETCH(QString, kind);
        QFETCH(bool, forged);
        StoreTestProfile profile;
        QSettings().setValue(u"fda"_s, true);
        QTemporaryDir dir;
        const DevicePtr source = HistoryFixtures::reading(u"KQ51H"_s, u"IMP-9"_s, 0);
        const QString logid = HistoryFixtures::store(*source, QDateTime::currentDateTime());
        source->logid = logid;
        DeviceLabel signature;
        signature.logid = logid;
        signature.username = u"qa"_s;
        signature.name = u"QA"_s;
        signature.label = u"批准"_s;
        signature.createTime = QDateTime::currentDateTime().addSecs(-60);
        signature.digest = SignatureBinding::ofReading(DataSetEntries::storedReadingDigest(logid).value, logid);
        QVERIFY(LocalStore::shared().save(signature));
        if (forged) {
            // Another writer's file: the reading's id and signature on other data.
            source->RecordList[3].Temperature = 5.0f;
            if (kind == u"acvn") {
                source->logid.reset();
                source->deviceLabel = QList<std::shared_ptr<DeviceLabelModel>>{
                    std::make_shared<DeviceLabelModel>(DeviceLabelModel::fromDeviceLabel(signature))};
            }
        }
        const QString path = dir.filePath(u"reading."_s + kind);
        if (kind == u"acvn")
            QVERIFY(AcvnFile::exportAcvn(path, *source, source->RecordList));
        else
            QVERIFY(QVCommonFileCreator().exportCommonFile(path, *source));

        Page page;
        page.list.setFileChooser([path] { return path; });
        page.list.importCommonFiles();
        QTRY_COMPARE_WITH_TIMEOUT(page.opened.size(), 1, TestSupport::kPatienceMs);
        const DevicePtr shown = page.opened.first().first();
        QCOMPARE(shown->logid == logid, !forged);
        QCOMPARE(shown->claimedLogid, forged ? std::optional<QString>(logid) : std::nullopt);
        if (forged) {
            QTRY_COMPARE_WITH_TIMEOUT(page.messages.size(), 1, TestSupport::kPatienceMs);
            // The stored reading named as the list shows it (no page shows its id): its
            // logger's model and serial number and its start time.
            const StoreFetch<std::optional<HistoryRow>> row = HistoryData::loadRow(LocalStore::shared(), logid);
            QVERIFY(row && row.value);
            const QString named = page.messages.first();
            QVERIFY2(named.startsWith(u"文件声称是本机保存的数据"_s)
                         && named.endsWith(u",但其数据与之不同,文件中的签名作为文件自带的签名显示"_s),
                     qPrintable(named));
            QVERIFY2(!named.contains(logid), qPrintable(named));
            for (const QString &shown : {row.value->logName, HistoryCells::text(*row.value, u"type"_s), u"IMP-9"_s,
                                         HistoryCells::text(*row.value, u"starttime"_s)})
                QVERIFY2(!shown.isEmpty() && named.contains(shown), qPrintable(named + u" / "_s + shown));
        } else {
            QVERIFY(page.messages.isEmpty());
        }
        // The stored reading keeps its one signature, and the file's reading is shown only.
        QCOMPARE(LocalStore::shared().count<DeviceLabel>(StoreQuery::byAttribute(u"logid"_s, logid)).value, 1);
        QCOMPARE(rowsOf("DeviceLog"), 1);
    }

    // A long import shows how far it is from its start: its share of the work grows while
    // the file is read and parsed, then the count of records taken into the reading joins
    // it, then the signatures and audit entries stored. It is whole once, at its end, when
    // everything it writes is stored, its own audit entry included (a window showing it then
    // closes): not when the last record or entry is counted, while the commit and the audit
    // entry still follow.
    void importShowsItsProgress_data()
    {
        QTest::addColumn<int>("entries");           // signatures, and as many audit entries
        QTest::addColumn<double>("countedFrom"); // the least share the first count shows
        QTest::newRow("records") << 0 << 0.3;
        QTest::newRow("records, signatures and audit entries") << 2000 << 0.1;
    }
    void importShowsItsProgress()
    {
        QFETCH(int, entries);
        QFETCH(double, countedFrom);
        StoreTestProfile profile;
        QSettings().setValue(u"fda"_s, true);
        QTemporaryDir dir;
        QString path = dir.filePath(u"long.csf"_s);
        if (entries > 0) {
            path = signedCsf(dir, kLongImport, entries);
        } else {
            const DevicePtr source = HistoryFixtures::reading(u"KQ51H"_s, u"IMP-2"_s, 0, kLongImport);
            QVERIFY(QVCommonFileCreator().exportCommonFile(path, *source));
        }
        const qint64 labels = rowsOf("DeviceLabel");
        QList<ImportProgress> reports;
        qint64 auditedWhenWhole = -1, signaturesWhenWhole = -1;
        const HistoryImport::Outcome outcome = HistoryImport::read(path, [&](const ImportProgress &p) {
            reports.append(p);
            // Whole is told on the importing thread, which may ask the store.
            if (p.share >= 1.0 && auditedWhenWhole < 0) {
                auditedWhenWhole = auditCount(20);
                signaturesWhenWhole = rowsOf("DeviceLabel") - labels;
            }
        });
        QVERIFY2(outcome.device, qPrintable(outcome.error));
        QCOMPARE(outcome.device->RecordList.size(), kLongImport);
        // Several reports before any record is counted: reading and parsing the file.
        const auto firstCounted = std::find_if(reports.cbegin(), reports.cend(),
                                               [](const ImportProgress &p) { return p.total > 0; });
        QVERIFY2(firstCounted - reports.cbegin() >= 6, qPrintable(QString::number(firstCounted - reports.cbegin())));
        QVERIFY(firstCounted->share > countedFrom);
        const qint64 total = kLongImport + 2 * entries;
        double share = 0;
        qint64 done = 0;
        for (auto it = reports.cbegin(); it != reports.cend(); ++it) {
            QVERIFY(it->share >= share && it->share <= 1.0);
            QVERIFY2(it->share < 1.0 || it + 1 == reports.cend(), "whole before the import ended");
            share = it->share;
            if (it < firstCounted) {
                QCOMPARE(it->total, qint64(0));
                continue;
            }
            QCOMPARE(it->total, total);
            QVERIFY(it->done >= done);
            done = it->done;
        }
        QCOMPARE(reports.last().share, 1.0);
        QCOMPARE(reports.last().done, total);
        QCOMPARE(auditedWhenWhole, 1);
        QCOMPARE(signaturesWhenWhole, entries);
    }

    // The cancel is seen in every step of an import, and nothing comes after it: no further
    // report, no record, signature or audit entry stored, no audit entry of the import.
    void everyStepOfAnImportSeesTheCancel_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("reading the file") << u"reading"_s;
        QTest::newRow("parsing the text") << u"parsing"_s;
        QTest::newRow("converting the records") << u"converting"_s;
    }
    void everyStepOfAnImportSeesTheCancel()
    {
        QFETCH(QString, step);
        StoreTestProfile profile;
        QSettings().setValue(u"fda"_s, true);
        QTemporaryDir dir;
        const QString path = signedCsf(dir, kLongImport, 50);
        const qint64 logs = rowsOf("UserLog"), labels = rowsOf("DeviceLabel");
        std::atomic<bool> cancel{false};
        int afterCancel = 0;
        const HistoryImport::Outcome outcome = HistoryImport::read(
            path,
            [&](const ImportProgress &p) {
                if (cancel) {
                    ++afterCancel;
                    return;
                }
                // Reading takes the first share, parsing most of what comes before the count.
                const bool now = step == u"reading"_s    ? p.share > 0
                                 : step == u"parsing"_s  ? p.share > 0.2 && p.total == 0
                                                         : p.done > 0 && p.done < kLongImport;
                if (now)
                    cancel = true;
            },
            &cancel);
        QVERIFY(cancel);
        QVERIFY(outcome.cancelled);
        QVERIFY(!outcome.device);
        QCOMPARE(outcome.error, u"导入已取消,未保存文件中的任何数据"_s);
        QCOMPARE(afterCancel, 0);
        QCOMPARE(rowsOf("DeviceLabel"), labels);
        QCOMPARE(rowsOf("UserLog"), logs);
        QCOMPARE(auditCount(20), 0);
    }

    // The progress counts the records and then every signature and audit entry stored, and
    // is whole only once they are all stored. A cancel while they are stored leaves nothing
    // of the file in the store.
    void importOfSignaturesCountsAndCancels_data()
    {
        QTest::addColumn<qint64>("cancelAt"); // progress done when the cancel comes; -1 never
        QTest::newRow("not cancelled") << qint64(-1);
        QTest::newRow("while storing the signatures") << qint64(20 + 1000);
        QTest::newRow("at the first batch of audit entries") << qint64(20 + 2000);
    }
    void importOfSignaturesCountsAndCancels()
    {
        QFETCH(qint64, cancelAt);
        StoreTestProfile profile;
        QSettings().setValue(u"fda"_s, true);
        QTemporaryDir dir;
        const QString path = signedCsf(dir, 20, 2000);
        const qint64 logs = rowsOf("UserLog"), labels = rowsOf("DeviceLabel");
        std::atomic<bool> cancel{false};
        QList<QPair<qint64, qint64>> reports;
        qint64 storedWhenWhole = -1;
        const HistoryImport::Outcome outcome = HistoryImport::read(
            path,
            [&](const ImportProgress &p) {
                if (p.total == 0)
                    return; // reading and parsing, before anything is counted
                reports.append({p.done, p.total});
                if (cancelAt >= 0 && p.done >= cancelAt)
                    cancel = true;
                if (p.done == p.total && storedWhenWhole < 0)
                    storedWhenWhole = rowsOf("DeviceLabel");
            },
            &cancel);
        QVERIFY(!reports.isEmpty());
        // Once whole, the count stays whole (the import's end tells it once more).
        bool whole = false;
        for (qsizetype i = 0; i < reports.size(); ++i) {
            QCOMPARE(reports.at(i).second, qint64(20 + 4000));
            QVERIFY2(!whole || reports.at(i).first == reports.at(i).second, "counted back after the last entry");
            whole = reports.at(i).first == reports.at(i).second;
        }
        if (cancelAt < 0) {
            QVERIFY2(outcome.device, qPrintable(outcome.error));
            QCOMPARE(reports.last(), (QPair<qint64, qint64>(4020, 4020)));
            QCOMPARE(storedWhenWhole, labels + 2000);
            QCOMPARE(auditCount(20), 1);
            return;
        }
        QVERIFY(outcome.cancelled);
        QVERIFY(!outcome.device);
        QCOMPARE(outcome.error, u"导入已取消,未保存文件中的任何数据"_s);
        QCOMPARE(rowsOf("DeviceLabel"), labels);
        QCOMPARE(rowsOf("UserLog"), logs);
        QCOMPARE(auditCount(20), 0);
    }

    // The progress window's cancel: the user is told, and the store keeps nothing of the file.
    void cancelledImportIsTold()
    {
        StoreTestProfile profile;
        QSettings().setValue(u"fda"_s, true);
        QTemporaryDir dir;
        const QString path = signedCsf(dir, 20, 2000);
        Page page;
        const qint64 logs = rowsOf("UserLog"), labels = rowsOf("DeviceLabel");
        // The store is kept busy until the cancel is given, so nothing can be stored before it.
        QSemaphore storeHeld;
        LocalStore::shared().saveInBackground([&storeHeld](StoreContext &) {
            storeHeld.acquire();
            return true;
        });
        page.list.setFileChooser([path] { return path; });
        bool windowGoneWhenTold = false;
        page.onMessage = [&page, &windowGoneWhenTold] {
            windowGoneWhenTold = !page.progress || !page.progress->isVisible();
        };
        page.list.importCommonFiles();
        QVERIFY(page.progress);
        // The window learns what it cancels from its first progress, which is queued.
        QCoreApplication::sendPostedEvents(page.progress);
        page.progress->cancelButton()->clickCallback()();
        // It stays, saying so, until the import has stopped: no other opening can begin, and
        // what the import tells follows it.
        QVERIFY(page.progress && page.progress->isVisible());
        QCOMPARE(page.progress->titleLabel()->text(), u"正在取消"_s);
        QVERIFY(!page.progress->cancelButton()->isEnabled());
        storeHeld.release();
        QTRY_COMPARE_WITH_TIMEOUT(page.messages.size(), 1, TestSupport::kPatienceMs);
        QCOMPARE(page.messages.first(), u"导入已取消,未保存文件中的任何数据"_s);
        QVERIFY(windowGoneWhenTold);
        QVERIFY(page.opened.isEmpty());
        QCOMPARE(rowsOf("DeviceLabel"), labels);
        QCOMPARE(rowsOf("UserLog"), logs);
        QCOMPARE(auditCount(20), 0);
    }

    void cancellingTheOpenPanelChangesNothing()
    {
        StoreTestProfile profile;
        Page page;
        page.list.setFileChooser([] { return QString(); });
        page.list.importCommonFiles();
        QVERIFY(page.messages.isEmpty() && page.opened.isEmpty());
    }

    void remarks_data()
    {
        QTest::addColumn<bool>("uploaded");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("stored");
        QTest::newRow("local only, no request") << false << QByteArray() << true;
        QTest::newRow("cloud accepts") << true << QByteArray(R"({"code":0})") << true;
        QTest::newRow("cloud refuses") << true << QByteArray(R"({"code":1,"message":"no"})") << false;
    }

    void remarks()
    {
        QFETCH(bool, uploaded);
        QFETCH(QByteArray, reply);
        QFETCH(bool, stored);
        StoreTestProfile profile;
        QSettings().setValue(u"fda"_s, true);
        LocalCloudServer server;
        QVERIFY(server.start());
        QVCloundUser::sharedClient()->setBaseUrl(server.baseUrl());
        QVCloundUser::sharedClient()->setToken(u"token"_s);
        const QString path = u"/api/device/DeviceCloudRecord/updateWithNotEmptyFiled"_s;
        if (!reply.isEmpty())
            server.setResponse(path, CloudServerResponse::json(reply));

        const QString logid = HistoryFixtures::storeUsb(u"R1"_s, QDateTime::currentDateTime().addSecs(-5));
        if (uploaded) {
            DeviceLog log = *LocalStore::shared().findFirst<DeviceLog>(u"logid"_s, logid).value;
            log.pdfUrl = u"/tmp/folder"_s;
            log.cId = u"cloud-7"_s;
            log.comment = u"old"_s;
            QVERIFY(LocalStore::shared().save(log));
        }
        Page page;
        page.onRemark = [](QVCmmtVC &editor) {
            QCOMPARE(editor.snTF()->text(), u"R1"_s);
            editor.cmt()->setText(QString());
            editor.save(); // an empty remark is ignored
            editor.cmt()->setText(u"checked"_s);
            editor.save();
        };
        page.list.editWMBackup();
        page.choose({0});
        page.list.editWMBackup();
        QCOMPARE(page.messages, QStringList{u"请选择需要编辑的数据"_s});

        if (uploaded) {
            QTRY_VERIFY_WITH_TIMEOUT(server.lastRequest(path).has_value(), TestSupport::kPatienceMs);
            const QJsonObject body = QJsonDocument::fromJson(server.lastRequest(path)->body).object();
            QCOMPARE(body.value(u"id"_s).toString(), u"cloud-7"_s);
            QCOMPARE(body.value(u"userDesc"_s).toString(), u"checked"_s);
        }
        const QString expected = stored ? u"checked"_s : (uploaded ? u"old"_s : QString());
        QTRY_COMPARE_WITH_TIMEOUT(LocalStore::shared().findFirst<DeviceLog>(u"logid"_s, logid).value->comment, expected,
                                  TestSupport::kPatienceMs);
        QTest::qWait(50);
        QCOMPARE(LocalStore::shared().findFirst<DeviceLog>(u"logid"_s, logid).value->comment, expected);
        QCOMPARE(page.list.datas().first().comment, expected);
        // The remark edit is in the audit trail, naming the reading and the new remark.
        const QList<UserLog> remarkEntries = LocalStore::shared().findAll<UserLog>(u"opttype"_s, 18).value;
        QCOMPARE(remarkEntries.size(), stored ? 1 : 0);
        if (stored)
            QCOMPARE(remarkEntries.first().detail,
                     u"修改数据%1的备注为:checked"_s.arg(page.list.datas().first().logName));
        if (!uploaded)
            QVERIFY(server.requests().isEmpty());
    }

    // The remark editor's captions follow the interface language like every other text.
    void remarkEditorSpeaksTheInterfaceLanguage()
    {
        const ScopedInterfaceLanguage english(
            LocalizedStringManager({u"en-US"_s}, u":/translations"_s).strings().value_or(StringsTable{}));
        HistoryRow row;
        row.deviceName = u"MirEX1TH"_s;
        QVCmmtVC editor(row, {});
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, TestSupport::kPatienceMs));
        QStringList captions;
        const QStringList translated{u"Model"_s, u"Serial number"_s, u"Data name"_s, u"Remark"_s};
        for (const QLabel *label : editor.findChildren<QLabel *>()) {
            captions << label->text();
            if (translated.contains(label->text()))
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        }
        for (const QString &caption : translated)
            QVERIFY2(captions.contains(caption), qPrintable(captions.join(u" | "_s)));
        for (const QString &source : {u"设备型号"_s, u"序列号"_s, u"数据名称"_s, u"备注"_s})
            QVERIFY2(!captions.contains(source), qPrintable(source));
    }

    void twoChosenRowsCannotBeEditedTogether()
    {
        StoreTestProfile profile;
        const QDateTime now = QDateTime::currentDateTime();
        HistoryFixtures::storeUsb(u"A"_s, now.addSecs(-5));
        HistoryFixtures::storeUsb(u"B"_s, now.addSecs(-6));
        Page page;
        bool editorShown = false;
        page.onRemark = [&](QVCmmtVC &) { editorShown = true; };
        page.chooseFirst(2);
        page.list.editWMBackup();
        QCOMPARE(page.messages, QStringList{u"只支持编辑一条数据"_s});
        QVERIFY(!editorShown);
    }

    // Five changes of the transfer lists within a second: one reload, 1.5 s after the last.
    void transferChangesReloadOnce()
    {
        StoreTestProfile profile;
        Page page;
        QVERIFY(page.list.datas().isEmpty());
        HistoryFixtures::storeUsb(u"late"_s, QDateTime::currentDateTime().addSecs(-5));
        for (int i = 0; i < 5; ++i) {
            page.list.apiPRalFileVoToLocal();
            page.clock.advance(200);
        }
        page.clock.advance(1499 - 200);
        QVERIFY(!page.list.isLoading());
        page.clock.advance(1);
        QVERIFY(page.list.isLoading());
        page.settle();
        QCOMPARE(page.list.datas().size(), 1);
    }
};

CORVANE_TEST_MAIN(TestHistoryPage)
#include "tst_historypage.moc"
