/*
 * Checks how an ordinary user's rights, kept as bits in one number, are split, granted and
 * revoked, and what each change leaves in the audit log. The store tests set up an administrator
 * and an ordinary user, act through UserRightsChanges, then read back the saved number and the
 * log. The administrator has to be the current user before the change, because the expected
 * entries carry that name. The log is compared whole and in order, so a stray or misplaced entry
 * fails a test.
 */
#include "foundation/Constants.h"
#include "foundation/store/LocalStore.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "frame/compliance/UserRightsChanges.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The compliance mode on, an administrator logged in and an ordinary user holding `rights`.
void storeRightsUsers(qint16 rights)
{
    QSettings().setValue(u"fda"_s, true);
    const StoreFetch<SystemUser> admin = ComplianceAccounts::addUser({u"admin001"_s, u"Ada"_s, u"QA"_s, u"abc123"_s}, 0);
    QVERIFY(admin);
    Constants::getInstance()->setCurrentUser(admin.value);
    QVERIFY(ComplianceAccounts::addUser({u"operator1"_s, u"Bo"_s, u"Ops"_s, u"abc123"_s}, 1));
    // Written straight to the store instead of through UserRightsChanges, so that the starting
    // rights leave nothing in the log. The user was added just above, so the lookup is
    // dereferenced unchecked.
    QVERIFY(LocalStore::shared().saveAndWait([rights](StoreContext &ctx) {
        std::optional<SystemUser> user = ctx.findFirst<SystemUser>(u"username"_s, u"operator1"_s);
        user->authority = rights;
        return ctx.save(*user);
    }));
}

// An unset field reads as -1, which no expected value equals, so it cannot pass for 0. The user
// must exist, as an empty result has no value to take.
qint16 storedRights(const QString &username)
{
    return LocalStore::shared().findFirst<SystemUser>(u"username"_s, username).value.value().authority.value_or(-1);
}

// A missing opttype becomes -1 and so differs from the expected 13.
QStringList rightsAudit()
{
    QStringList lines;
    for (const UserLog &entry : LocalStore::shared().findAll<UserLog>().value)
        lines.append(u"%1 | %2 | %3"_s.arg(entry.username).arg(entry.opttype.value_or(-1)).arg(entry.detail));
    return lines;
}

QString grantedEntry(const QString &right)
{
    return u"admin001 | 13 | 添加用户operator1权限:%1成功"_s.arg(right);
}

QString revokedEntry(const QString &right)
{
    return u"admin001 | 13 | 移除用户operator1权限:%1成功"_s.arg(right);
}

} // namespace

class TestUserRightsChanges : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    // The current user lives in a singleton that outlasts a test's profile, so it is cleared after
    // each test.
    void cleanup() { Constants::getInstance()->setCurrentUser(std::nullopt); }

    // 9 is 1 + 8, so rights 0 and 3 are held and 1, 2 and 4 are missing. The positions checked
    // below rely on ascending bit order in both lists.
    void split()
    {
        const UserRightsChanges::SplitRights rights = UserRightsChanges::split(9);
        QCOMPARE(rights.held.size(), 2);
        QCOMPARE(rights.held.at(0).name, u"配置记录仪参数"_s);
        QCOMPARE(rights.held.at(1).name, u"删除数据"_s);
        QCOMPARE(rights.missing.size(), 3);
        QCOMPARE(rights.missing.at(0).id, 1);
        QCOMPARE(rights.missing.at(2).name, u"查看审计追踪"_s);
    }

    // One entry per right whose state changes, in bit order; the other bits stay.
    void changes_data()
    {
        QTest::addColumn<int>("before");
        // A single grant or revoke carries its bit number as the last character: "grant 3" acts on
        // the bit worth 8.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("after");
        QTest::addColumn<QStringList>("entries");
        const QString configure = u"配置记录仪参数"_s;
        const QString sign = u"签名数据"_s;
        const QString preferences = u"修改偏好设置"_s;
        const QString del = u"删除数据"_s;
        const QString audit = u"查看审计追踪"_s;
        QTest::newRow("grant all, none held")
            << 0 << u"grantAll"_s << 31
            << QStringList{grantedEntry(configure), grantedEntry(sign), grantedEntry(preferences),
                           grantedEntry(del), grantedEntry(audit)};
        QTest::newRow("grant all, rights 0 and 3 held")
            << 9 << u"grantAll"_s << 31
            << QStringList{grantedEntry(sign), grantedEntry(preferences), grantedEntry(audit)};
        QTest::newRow("grant all, all held") << 31 << u"grantAll"_s << 31 << QStringList{};
        QTest::newRow("revoke all, rights 1 and 4 held")
            << 18 << u"revokeAll"_s << 0 << QStringList{revokedEntry(sign), revokedEntry(audit)};
        QTest::newRow("revoke all, none held") << 0 << u"revokeAll"_s << 0 << QStringList{};
        // A bit that is no right is neither granted, nor revoked, nor audited.
        QTest::newRow("revoke all keeps other bits") << 32 + 4 << u"revokeAll"_s << 32 << QStringList{revokedEntry(preferences)};
        QTest::newRow("grant one") << 0 << u"grant 3"_s << 8 << QStringList{grantedEntry(del)};
        QTest::newRow("grant one held") << 8 << u"grant 3"_s << 8 << QStringList{};
        QTest::newRow("revoke one") << 31 << u"revoke 4"_s << 15 << QStringList{revokedEntry(audit)};
    }

    void changes()
    {
        QFETCH(int, before);
        QFETCH(QString, action);
        QFETCH(int, after);
        QFETCH(QStringList, entries);
        StoreTestProfile profile;
        storeRightsUsers(qint16(before));
        const QString user = u"operator1"_s;
        StoreFetch<SystemUser> changed;
        // The exact names come first: "grantAll" also starts with "grant", and its last character
        // is no digit.
        if (action == u"grantAll"_s)
            changed = UserRightsChanges::grantAll(user);
        else if (action == u"revokeAll"_s)
            changed = UserRightsChanges::revokeAll(user);
        else if (action.startsWith(u"grant"_s))
            changed = UserRightsChanges::grantRight(user, action.back().digitValue());
        else
            changed = UserRightsChanges::revokeRight(user, action.back().digitValue());
        QVERIFY(changed);
        QCOMPARE(changed.value.authority, std::optional<qint16>(after));
        // The returned user and the stored row are checked apart, since a change could be right in
        // one and not reach the other.
        QCOMPARE(storedRights(user), qint16(after));
        QCOMPARE(rightsAudit(), entries);
    }

    // An administrator holds every right whatever the field says; an unknown user fails.
    void administratorsAndUnknownUsers()
    {
        StoreTestProfile profile;
        storeRightsUsers(0);
        // Revoking from an administrator succeeds, yet the stored number is the full 31 rather
        // than 0, and no entry is logged.
        QVERIFY(UserRightsChanges::revokeAll(u"admin001"_s));
        QCOMPARE(storedRights(u"admin001"_s), qint16(31));
        QVERIFY(!UserRightsChanges::grantAll(u"nobody"_s));
        QVERIFY(rightsAudit().isEmpty());
    }
};

CORVANE_TEST_MAIN(TestUserRightsChanges)
#include "tst_userrightschanges.moc"
