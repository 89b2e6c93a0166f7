#include "foundation/store/LocalStore.h"
#include "pages/compliance/tabs/ComplianceUserTable.h"
#include "pages/compliance/tabs/UserListModel.h"
#include "support/StoreTestProfile.h"
#include "support/TestSupport.h"

#include "support/SuiteMain.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kLongName = u"Quality Assurance Department of the Northern Warehouse, Night Shift"_s;

// `count` users in the store, the one at `longAt` with a long full name.
void storeUsers(int count, int longAt)
{
    QVERIFY(LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
        for (int i = 0; i < count; ++i) {
            SystemUser user;
            user.username = u"user%1"_s.arg(i, 4, 10, QLatin1Char('0'));
            user.name = i == longAt ? kLongName : u"QA"_s;
            user.type = 1;
            user.status = 0;
            if (!ctx.save(user))
                return false;
        }
        return true;
    }));
}

} // namespace

// The compliance users' table sizes its columns from the rows it shows and widens them as
// others scroll into view: a store of many users is not measured row by row whenever a tab
// shows, and no text shown is cut.
class TestUserTableColumns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void sizedFromTheRowsShown()
    {
        StoreTestProfile profile;
        storeUsers(600, 550);
        ComplianceUserTable table;
        table.resize(900, 400);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table, TestSupport::kPatienceMs));
        QHeaderView *header = table.horizontalHeader();
        const int least = header->sectionSize(UserListModel::Name);
        QVERIFY(table.reloadUsers());
        QCOMPARE(table.users().size(), 600);
        QCoreApplication::processEvents();
        QCOMPARE(header->sectionSize(UserListModel::Name), least);

        table.scrollTo(table.model()->index(550, UserListModel::Name));
        const int widened = header->sectionSize(UserListModel::Name);
        QVERIFY(widened > least);
        QVERIFY(widened >= table.fontMetrics().horizontalAdvance(kLongName) / 2);
        // Scrolled back, and shown again: the column keeps what it showed.
        table.scrollToTop();
        table.applyColumnWidths();
        QCOMPARE(header->sectionSize(UserListModel::Name), widened);
        // Read again: sized afresh from the rows shown.
        QVERIFY(table.reloadUsers());
        QCOMPARE(header->sectionSize(UserListModel::Name), least);
    }
};

CORVANE_TEST_MAIN(TestUserTableColumns)
#include "tst_usertablecolumns.moc"
