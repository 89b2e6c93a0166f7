#include "foundation/Constants.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/progress/QVProgressWndController.h"
#include "pages/compliance/audit/AuditTrailExport.h"
#include "pages/compliance/audit/AuditTrailFilter.h"
#include "pages/compliance/audit/AuditTrailModel.h"
#include "pages/compliance/audit/QVCFRLogViewController.h"
#include "pages/compliance/audit/QVCRFLogRightVC.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/QVTableView.h"
#include "support/InterfaceLanguage.h"
#include "support/StoreTestProfile.h"
#include "support/TestSupport.h"
#include "support/ZoneScope.h"
#include "PdfInspection.h"

#include "support/ComplianceTestSupport.h"
#include "support/SuiteMain.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QDate kDay(2026, 3, 14);

QDateTime auditAt(int dayOffset, int h, int m, int s, int ms = 0)
{
    return QDateTime(kDay.addDays(dayOffset), QTime(h, m, s, ms));
}

void storeEntry(const QString &detail, const QString &user, std::optional<qint16> type, qint16 operation,
                const QDateTime &when)
{
    UserLog entry;
    entry.username = user;
    entry.type = type;
    entry.opttype = operation;
    entry.detail = detail;
    entry.createTime = when;
    QVERIFY(LocalStore::shared().save(entry));
}

// Entries around the range of 30 days up to kDay, each named by its detail.
void storeRangeFixture()
{
    storeEntry(u"before"_s, u"admin001"_s, 0, 2, auditAt(-31, 23, 59, 59, 999));
    storeEntry(u"first"_s, u"admin001"_s, 0, 2, auditAt(-30, 0, 0, 0));
    storeEntry(u"unknown"_s, u"admin001"_s, 5, 99, auditAt(0, 9, 0, 0));
    storeEntry(u"read"_s, u"operator1"_s, 1, 17, auditAt(0, 11, 0, 0));
    storeEntry(u"login"_s, u"System"_s, 0, 7, auditAt(0, 12, 0, 0));
    storeEntry(u"connect"_s, u"operator1"_s, 2, 1, auditAt(0, 23, 59, 59));
    storeEntry(u"lastSecond"_s, u"operator1"_s, 1, 17, auditAt(0, 23, 59, 59, 600));
    storeEntry(u"after"_s, u"operator1"_s, 2, 1, auditAt(1, 0, 0, 0));
}

// The audit-trail tab with its panel, as the compliance page makes them, shown.
struct AuditTab
{
    QVCRFLogRightVC right;
    QVCFRLogViewController tab;

    AuditTab()
    {
        tab.setRightVC(&right);
        tab.resize(1000, 600);
        tab.show();
    }

    void setRange(const QDateTime &start, const QDateTime &end)
    {
        right.startTime()->setDateTime(start);
        right.endTime()->setDateTime(end);
    }

    void selectUser(const QString &name)
    {
        right.username()->setCurrentIndex(right.username()->findData(name));
    }

    QStringList details() const
    {
        QStringList shown;
        const QAbstractItemModel *model = tab.tableView()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            shown.append(model->index(row, AuditTrailModel::Detail).data().toString());
        return shown;
    }
};

QStringList lines(const QString &text)
{
    return text.isEmpty() ? QStringList{} : text.split(u' ');
}

// The export is an action of the audit-trail tab: it runs for an administrator logged in
// while the compliance mode is on.
void actAsAdministrator()
{
    QSettings().setValue(u"fda"_s, true);
    SystemUser administrator;
    administrator.username = u"admin001"_s;
    administrator.type = 0;
    administrator.status = 0;
    Constants::getInstance()->setCurrentUser(administrator);
}

} // namespace

class TestAuditTrailTab : public QObject
{
    Q_OBJECT

private slots:
    // The fixtures' days are calendar days of a zone without summer time, whatever the
    // shell's zone; the rule's own summer-time case sets its zone itself.
    void initTestCase()
    {
        m_zone.emplace("UTC");
        TestSupport::initTestApplication();
    }
    void cleanupTestCase() { m_zone.reset(); }
    void cleanup() { Constants::getInstance()->setCurrentUser(std::nullopt); }

    // The audit-trail report prints the name the user chose, not the one it is written
    // under first.
    void exportFooterNamesTheDestination()
    {
        StoreTestProfile profile;
        storeRangeFixture();
        QTemporaryDir dir;
        AuditTrailExport::Request request;
        request.destination = dir.filePath(u"Audit 2026 审计.pdf"_s);
        request.date = auditAt(0, 12, 0, 0);
        AuditTrailExport::Cancel cancel;
        const AuditTrailExport::Outcome outcome = AuditTrailExport::run(request, cancel);
        QVERIFY2(outcome.result == AuditTrailExport::Outcome::Result::Written, qPrintable(outcome.error));
        const QString text = PdfInspection::text(request.destination);
        QVERIFY2(text.contains(u"文件名:Audit 2026 审计.pdf"_s), qPrintable(text.right(300)));
        QVERIFY2(!text.contains(u".part"_s), qPrintable(text.right(300)));
    }

    void filters_data()
    {
        QTest::addColumn<QString>("categories"); // boxes left on, "012"
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("user");       // empty: all users
        QTest::addColumn<QString>("listed");     // details, newest first

        const QString all = u"lastSecond connect login read unknown first"_s;
        QTest::newRow("everything in range") << u"012"_s << 0 << QString() << all;
        QTest::newRow("no category") << QString() << 0 << QString() << QString();
        QTest::newRow("no administration") << u"12"_s << 0 << QString() << u"lastSecond connect read"_s;
        QTest::newRow("administration takes unknown categories")
            << u"0"_s << 0 << QString() << u"login unknown first"_s;
        QTest::newRow("data only") << u"1"_s << 0 << QString() << u"lastSecond read"_s;
        QTest::newRow("device only") << u"2"_s << 0 << QString() << u"connect"_s;
        QTest::newRow("one operation") << u"012"_s << 17 << QString() << u"lastSecond read"_s;
        QTest::newRow("System only") << u"012"_s << 0 << u"System"_s << u"login"_s;
        QTest::newRow("one user") << u"012"_s << 0 << u"operator1"_s << u"lastSecond connect read"_s;
        QTest::newRow("user, operation and category together")
            << u"2"_s << 1 << u"operator1"_s << u"connect"_s;
    }

    // A refused action and a session the program ended have operations of their own: the
    // refused deletion is not listed under Delete, and the filter offers both operations,
    // named in every language the program ships (the names come through the operation
    // table, out of reach of the source scan).
    void refusalsHaveOperationsOfTheirOwn()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        storeEntry(u"deleted"_s, u"admin001"_s, 1, 21, auditAt(0, 9, 0, 0));
        storeEntry(u"refused deletion"_s, u"operator1"_s, 0, 28, auditAt(0, 10, 0, 0));
        storeEntry(u"forced logout"_s, u"operator1"_s, 0, 29, auditAt(0, 11, 0, 0));
        AuditTab audit;
        audit.setRange(auditAt(-30, 0, 0, 0), auditAt(0, 23, 59, 59));
        const auto listedFor = [&audit](int operation) {
            audit.right.opttype()->setCurrentIndex(audit.right.opttype()->findData(operation));
            return audit.details();
        };
        QCOMPARE(listedFor(21), QStringList{u"deleted"_s});
        QCOMPARE(listedFor(28), QStringList{u"refused deletion"_s});
        QCOMPARE(listedFor(29), QStringList{u"forced logout"_s});
        QCOMPARE(AuditTrailModel::operationCaption(28), u"操作被拒绝"_s);
        QCOMPARE(AuditTrailModel::operationCaption(29), u"强制退出登录"_s);
        for (const QString &language : {u"en"_s, u"es"_s, u"pt"_s}) {
            const std::optional<StringsTable> table =
                LocalizedStringManager::loadTable(u":/translations/"_s + language);
            QVERIFY(table);
            for (const QString &caption : {u"操作被拒绝"_s, u"强制退出登录"_s})
                QVERIFY2(!table->value(caption).isEmpty(), qPrintable(language + u": "_s + caption));
        }
    }

    // The range is inclusive at both ends, whole seconds; the other filters narrow it.
    void filters()
    {
        QFETCH(QString, categories);
        QFETCH(int, operation);
        QFETCH(QString, user);
        QFETCH(QString, listed);
        StoreTestProfile profile;
        storeComplianceUsers();
        storeRangeFixture();
        AuditTab audit;
        audit.setRange(auditAt(-30, 0, 0, 0), auditAt(0, 23, 59, 59));
        audit.right.check1()->setChecked(categories.contains(u'0'));
        audit.right.check2()->setChecked(categories.contains(u'1'));
        audit.right.check3()->setChecked(categories.contains(u'2'));
        audit.right.opttype()->setCurrentIndex(audit.right.opttype()->findData(operation));
        if (!user.isEmpty())
            audit.selectUser(user);
        QCOMPARE(audit.details(), lines(listed));
    }

    // The panel starts on 30 days back to the end of today and lists every operation and
    // user; the user filter returns to all users each time the tab shows, the rest stays.
    void controlsAcrossAppearances()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        AuditTab audit;
        const AuditTrailFilter fresh = AuditTrailFilter::defaultRange(QDateTime::currentDateTime());
        QCOMPARE(audit.right.startTime()->dateTime(), fresh.start);
        QCOMPARE(audit.right.endTime()->dateTime(), fresh.end);
        QCOMPARE(audit.right.opttype()->count(), Constants::getInstance()->userLogOpt().size());
        QCOMPARE(audit.right.opttype()->itemData(0).toInt(), 0);
        QStringList users;
        for (int i = 0; i < audit.right.username()->count(); ++i)
            users.append(audit.right.username()->itemData(i).toString());
        QCOMPARE(users, (QStringList{QString(), u"admin001"_s, u"operator1"_s, u"System"_s}));

        audit.setRange(auditAt(-3, 0, 0, 0), auditAt(0, 23, 59, 59));
        audit.right.check2()->setChecked(false);
        audit.right.opttype()->setCurrentIndex(audit.right.opttype()->findData(7));
        audit.selectUser(u"System"_s);
        audit.tab.hide();
        audit.tab.show();
        QCOMPARE(audit.right.username()->currentIndex(), 0);
        QCOMPARE(audit.right.startTime()->dateTime(), auditAt(-3, 0, 0, 0));
        QVERIFY(!audit.right.check2()->isChecked());
        QCOMPARE(audit.right.opttype()->currentData().toInt(), 7);
    }

    // The range starts on the calendar day 30 times 86,400 seconds before now, at midnight:
    // across the change to summer time (New York, 8 March 2026) that is a day earlier.
    void defaultRangeAndProposedName_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("name");
        QTest::newRow("UTC") << QByteArray("UTC") << u"2026.02.12 00:00:00_2026.03.14 23:59:59_audit_log"_s;
        QTest::newRow("Shanghai") << QByteArray("Asia/Shanghai") << u"2026.02.12 00:00:00_2026.03.14 23:59:59_audit_log"_s;
        QTest::newRow("New York") << QByteArray("America/New_York")
                                  << u"2026.02.11 00:00:00_2026.03.14 23:59:59_audit_log"_s;
    }
    void defaultRangeAndProposedName()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, name);
        const ZoneScope inZone(zone);
        const AuditTrailFilter range = AuditTrailFilter::defaultRange(auditAt(0, 0, 0, 1));
        QCOMPARE(range.start.time(), QTime(0, 0));
        QCOMPARE(range.end, auditAt(0, 23, 59, 59));
        QCOMPARE(AuditTrailQuery::proposedFileName(range.start, range.end), name);
    }

    // The category dot, the operation caption (empty for a code not in the table) and the
    // time as the user's display format.
    void cells()
    {
        QCOMPARE(AuditTrailModel::dotImageName(0), u"point-blue"_s);
        QCOMPARE(AuditTrailModel::dotImageName(1), u"point-red"_s);
        QCOMPARE(AuditTrailModel::dotImageName(2), u"point-blued"_s);
        QCOMPARE(AuditTrailModel::dotImageName(5), u"point-blue"_s);
        QCOMPARE(AuditTrailModel::dotImageName(std::nullopt), u"point-blue"_s);

        StoreTestProfile profile;
        storeRangeFixture();
        AuditTab audit;
        audit.setRange(auditAt(0, 0, 0, 0), auditAt(0, 12, 0, 0));
        QVERIFY(audit.tab.tableView()->horizontalHeader()->isVisible());
        const QAbstractItemModel *model = audit.tab.tableView()->model();
        QCOMPARE(model->rowCount(), 3); // login, read, unknown
        QCOMPARE(model->index(2, AuditTrailModel::Detail).data().toString(), u"unknown"_s);
        QCOMPARE(model->index(2, AuditTrailModel::Operation).data().toString(), QString());
        QCOMPARE(model->index(2, AuditTrailModel::Category).data(Qt::DecorationRole).value<QColor>(),
                 AuditTrailModel::dotColor(u"point-blue"_s));
        QCOMPARE(model->index(1, AuditTrailModel::Operation).data().toString(),
                 AuditTrailModel::operationCaption(17));
        QVERIFY(!AuditTrailModel::operationCaption(17).isEmpty());
        QCOMPARE(model->index(1, AuditTrailModel::Category).data(Qt::DecorationRole).value<QColor>(),
                 AuditTrailModel::dotColor(u"point-red"_s));
        QCOMPARE(model->index(0, AuditTrailModel::CreateTime).data().toString(), format(auditAt(0, 12, 0, 0)));
        QCOMPARE(model->index(0, AuditTrailModel::Username).data().toString(), u"System"_s);
    }

    // A long trail is read in pages: rows far down the list are the right ones, in order.
    void longTrailInPages()
    {
        StoreTestProfile profile;
        QVERIFY(LocalStore::shared().saveAndWait([](StoreContext &ctx) {
            for (int i = 0; i < 1000; ++i) {
                UserLog entry;
                entry.username = u"operator1"_s;
                entry.type = 1;
                entry.opttype = 17;
                entry.detail = QString::number(i);
                entry.createTime = auditAt(0, 8, 0, 0).addSecs(i);
                ctx.save(entry);
            }
            return !ctx.failed();
        }));
        AuditTab audit;
        audit.setRange(auditAt(0, 0, 0, 0), auditAt(0, 23, 59, 59));
        const QAbstractItemModel *model = audit.tab.tableView()->model();
        QCOMPARE(model->rowCount(), 1000);
        for (int row : {0, 199, 200, 777, 999})
            QCOMPARE(model->index(row, AuditTrailModel::Detail).data().toString(), QString::number(999 - row));
    }

    // Entries are shown, never edited: no cell takes an edit, by keyboard, mouse or model.
    void refusesEdits()
    {
        StoreTestProfile profile;
        storeRangeFixture();
        AuditTab audit;
        audit.setRange(auditAt(0, 0, 0, 0), auditAt(0, 12, 0, 0));
        QVTableView *table = audit.tab.tableView();
        QAbstractItemModel *model = table->model();
        const QModelIndex detail = model->index(0, AuditTrailModel::Detail);
        QVERIFY(!(model->flags(detail) & Qt::ItemIsEditable));
        QVERIFY(!model->setData(detail, u"changed"_s));
        QVERIFY(!model->removeRows(0, 1));
        table->setCurrentIndex(detail);
        QTest::keyClick(table, Qt::Key_F2);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(detail).center());
        QVERIFY(table->viewport()->findChildren<QLineEdit *>().isEmpty()); // no editor opened
        QCOMPARE(model->index(0, AuditTrailModel::Detail).data().toString(), u"login"_s);
        // The panel offers nothing but filters and the export.
        QCOMPARE(audit.right.findChildren<QVCustomButton *>(), QList<QVCustomButton *>{audit.right.exportButton()});
    }

    // An empty list is refused with its untranslated message, also in an English interface,
    // before any file is asked for.
    void exportOfEmptyList()
    {
        StoreTestProfile profile;
        actAsAdministrator();
        ScopedInterfaceLanguage english(StringsTable{{u"保存失败"_s, u"Save failed"_s}});
        AuditTab audit;
        int asked = 0;
        QVCFRLogViewController::setSavePathChooser([&asked](QWidget *, const QString &) {
            ++asked;
            return std::optional<QString>();
        });
        ModalScript script;
        audit.right.exportButton()->click();
        QCOMPARE(script.alerts, QStringList{u"无内容,审计日志导出失败"_s});
        QCOMPARE(asked, 0);
        QVCFRLogViewController::setSavePathChooser({});
    }

    void exportResult_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::newRow("written") << true;
        QTest::newRow("folder not writable") << false;
    }

    // The listed entries go to the chosen file with the proposed name; a file that cannot
    // be written is reported as such and leaves nothing behind.
    void exportResult()
    {
        QFETCH(bool, writable);
        StoreTestProfile profile;
        storeRangeFixture();
        actAsAdministrator();
        AuditTab audit;
        audit.setRange(auditAt(-30, 0, 0, 0), auditAt(0, 23, 59, 59));
        QTemporaryDir dir;
        const QString folder = writable ? dir.path() : dir.filePath(u"missing/folder"_s);
        QString proposed;
        QVCFRLogViewController::setSavePathChooser([&](QWidget *, const QString &path) {
            proposed = path;
            return std::optional<QString>(folder + u"/trail"_s);
        });
        ModalScript script;
        script.onWindow = [](QVBaseWindowController &window) {
            if (auto *progress = qobject_cast<QVProgressWndController *>(&window)) {
                progress->open();
                (void)QTest::qWaitFor([progress] { return !progress->isVisible(); }, 120000);
                return;
            }
        };
        audit.right.exportButton()->click();
        QVCFRLogViewController::setSavePathChooser({});

        QCOMPARE(QFileInfo(proposed).fileName(), u"2026.02.12 00:00:00_2026.03.14 23:59:59_audit_log.pdf"_s);
        QCOMPARE(script.alerts.size(), 1);
        QFile written(folder + u"/trail.pdf"_s);
        if (writable) {
            QCOMPARE(script.alerts.first(), localizedString(u"保存成功"_s));
            QVERIFY(written.open(QIODevice::ReadOnly));
            QVERIFY(written.read(5) == "%PDF-");
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"trail.pdf"_s});
        } else {
            const QString alert = script.alerts.first();
            QVERIFY2(alert.startsWith(localizedString(u"保存失败"_s) + u"\n"_s), qPrintable(alert));
            QVERIFY2(alert.contains(folder + u"/trail.pdf"_s), qPrintable(alert));
            QVERIFY(!written.exists());
        }
    }

private:
    std::optional<ZoneScope> m_zone;
};

CORVANE_TEST_MAIN(TestAuditTrailTab)
#include "tst_audittrailtab.moc"
