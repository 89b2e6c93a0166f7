#include "devices/DeviceConfig.h"
#include "foundation/store/SignatureBinding.h"
#include "foundation/Constants.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/store/LocalStore.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "frame/compliance/SignatureRecords.h"
#include "frame/compliance/SignerAuthorisation.h"
#include "support/AccountRows.h"
#include "support/ComplianceTestSupport.h"
#include "support/StoreTestProfile.h"
#include "support/StoredReadings.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QDateTime signingStart(QDate(2026, 3, 1), QTime(9, 0));

struct Attempt
{
    QString name;
    QString password;
    int secondsAfterStart = 0;
};

// operator1 as an administrator would have set it up: own password chosen, rights and lock.
// The state is written as another program sharing the store may write it: in any form.
void setOperator(qint16 initFlag, qint16 authority, const QVariant &status)
{
    QVERIFY(LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
        std::optional<SystemUser> user = ctx.findFirst<SystemUser>(u"username"_s, u"operator1"_s);
        user->initFlag = initFlag;
        user->authority = authority;
        if (!ctx.save(*user))
            return false;
        QSqlQuery query(ctx.database());
        query.prepare(u"UPDATE \"SystemUser\" SET \"status\" = ? WHERE \"username\" = 'operator1'"_s);
        query.addBindValue(status);
        return query.exec() && query.numRowsAffected() == 1;
    }));
}

// The types another program may write, none of them 0 or 1: none holds a right.
QList<std::pair<const char *, QVariant>> oddSignerTypes()
{
    return AccountRows::oddTypes();
}

QString outcomeText(const SignerAuthorisation::Result &result)
{
    using SignerAuthorisation::Outcome;
    switch (result.outcome) {
    case Outcome::Authorised:
        return u"authorised "_s + result.user->username;
    case Outcome::Refused:
        return u"refused: "_s + result.message;
    case Outcome::WrongPassword:
        return u"wrong: "_s + result.message;
    case Outcome::TriesExceeded:
        return u"exceeded: "_s + result.message;
    }
    return QString();
}

SystemUser clerk()
{
    SystemUser user;
    user.username = u"clerk"_s;
    user.type = 0;
    user.status = 0;
    return user;
}

} // namespace

using Attempts = QList<Attempt>;
Q_DECLARE_METATYPE(Attempts)

class TestSigning : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    void init()
    {
        m_profile = std::make_unique<StoreTestProfile>();
        storeComplianceUsers();
        Constants::getInstance()->setCurrentUser(clerk());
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
        // initFlag, authority, status and, when given, the type as another program writes it;
        // empty: as added
        QTest::addColumn<QVariantList>("operatorSetup");
        QTest::addColumn<Attempts>("attempts");
        QTest::addColumn<QStringList>("outcomes");
        QTest::addColumn<QStringList>("audit");
        QTest::addColumn<bool>("operatorLocked");

        // Every refusal is the action refused, written by the user logged in and naming the
        // account by its stored name and why; a name no account has is named by nothing typed.
        const auto refused = [](const QString &account, const QString &why) {
            return u"clerk | 28 | 用户%1的操作被拒绝:签名数据,原因:%2"_s.arg(account, why);
        };
        const QString unknownName = u"clerk | 28 | 未知用户名的操作被拒绝:签名数据,原因:用户不存在"_s;
        const QString exceeded = u"exceeded: 登录失败,超出尝试次数,禁止签名"_s;
        QTest::newRow("empty entries are refused unaudited")
            << QVariantList{} << Attempts{{u""_s, u"abc123"_s}, {u"admin001"_s, u""_s}}
            << QStringList{u"refused: 请输入用户名"_s, u"refused: 请输入密码"_s} << QStringList{} << false;
        QTest::newRow("unknown user") << QVariantList{} << Attempts{{u"nobody"_s, u"abc123"_s}}
                                      << QStringList{u"refused: 用户不存在"_s}
                                      << QStringList{unknownName} << false;
        QTest::newRow("initial password not changed: audited as such, not as locked")
            << QVariantList{} << Attempts{{u"operator1"_s, u"abc123"_s}}
            << QStringList{u"refused: 用户需要登录修改密码方可使用"_s}
            << QStringList{refused(u"operator1"_s, u"用户需要登录修改密码方可使用"_s)} << false;
        QTest::newRow("locked user with the right password")
            << QVariantList{1, 2, 1} << Attempts{{u"operator1"_s, u"abc123"_s}}
            << QStringList{u"refused: 用户被锁定"_s} << QStringList{refused(u"operator1"_s, u"账户已被锁定"_s)} << true;
        // Only a normal account signs: a state another program gave it refuses it too.
        QTest::newRow("disabled user with the right password")
            << QVariantList{1, 2, 2} << Attempts{{u"operator1"_s, u"abc123"_s}}
            << QStringList{u"refused: 用户已被停用"_s} << QStringList{refused(u"operator1"_s, u"账户已被停用"_s)} << false;
        QTest::newRow("a state nobody here knows, with the right password")
            << QVariantList{1, 2, -7} << Attempts{{u"operator1"_s, u"abc123"_s}}
            << QStringList{u"refused: 用户已被停用"_s} << QStringList{refused(u"operator1"_s, u"账户已被停用"_s)} << false;
        // The state comes before anything about the password: a disabled signer is told so,
        // neither asked for the password nor to change it, and no password is counted.
        QTest::newRow("disabled signer whose password must change")
            << QVariantList{0, 2, 2} << Attempts{{u"operator1"_s, u"abc123"_s}, {u"operator1"_s, u"x1"_s}}
            << QStringList(2, u"refused: 用户已被停用"_s) << QStringList(2, refused(u"operator1"_s, u"账户已被停用"_s))
            << false;
        QTest::newRow("disabled signer without a password")
            << QVariantList{1, 2, 65536} << Attempts{{u"operator1"_s, u""_s}}
            << QStringList{u"refused: 用户已被停用"_s} << QStringList{refused(u"operator1"_s, u"账户已被停用"_s)} << false;
        QTest::newRow("locked signer whose password must change")
            << QVariantList{0, 2, 1} << Attempts{{u"operator1"_s, u"abc123"_s}}
            << QStringList{u"refused: 用户被锁定"_s} << QStringList{refused(u"operator1"_s, u"账户已被锁定"_s)} << true;
        // No state at all is the account model's default: normal.
        QTest::newRow("no state, with the right password")
            << QVariantList{1, 2, QVariant()} << Attempts{{u"operator1"_s, u"abc123"_s}}
            << QStringList{u"authorised operator1"_s} << QStringList{u"operator1 | 7 | 签名用户operator1登录成功"_s}
            << false;
        QTest::newRow("ordinary user without the right: the password is counted first")
            << QVariantList{1, 0, 0} << Attempts{{u"operator1"_s, u"x"_s}, {u"operator1"_s, u"abc123"_s}}
            << QStringList{u"wrong: 密码错误"_s, u"refused: 用户operator1没有签名数据权限"_s}
            << QStringList{refused(u"operator1"_s, u"密码错误"_s), refused(u"operator1"_s, u"用户operator1没有签名数据权限"_s)}
            << false;
        QTest::newRow("ordinary user with the right")
            << QVariantList{1, 2, 0} << Attempts{{u"operator1"_s, u"abc123"_s}}
            << QStringList{u"authorised operator1"_s} << QStringList{u"operator1 | 7 | 签名用户operator1登录成功"_s}
            << false;
        QTest::newRow("user names are matched exactly")
            << QVariantList{1, 2, 0} << Attempts{{u"Operator1"_s, u"abc123"_s}}
            << QStringList{u"refused: 用户不存在"_s} << QStringList{unknownName} << false;
        // What was typed into the name field may be a password: the trail keeps none of it.
        QTest::newRow("a password typed as the user name")
            << QVariantList{1, 2, 0} << Attempts{{u"abc123"_s, u"abc123"_s}} << QStringList{u"refused: 用户不存在"_s}
            << QStringList{unknownName} << false;
        // A type that is neither 0 nor 1 holds no right, whatever the rights bits say: the
        // password is checked (and counted) as any signer's, then the right refuses.
        for (const auto &[name, type] : oddSignerTypes()) {
            QTest::addRow("type %s with every right bit and the right password", name)
                << QVariantList{1, 31, 0, type} << Attempts{{u"operator1"_s, u"abc123"_s}}
                << QStringList{u"refused: 用户operator1没有签名数据权限"_s}
                << QStringList{refused(u"operator1"_s, u"用户operator1没有签名数据权限"_s)} << false;
        }
        QTest::newRow("three wrong passwords lock an ordinary signer")
            << QVariantList{1, 2, 0}
            << Attempts{{u"operator1"_s, u"x1"_s}, {u"operator1"_s, u"x2"_s}, {u"operator1"_s, u"x3"_s},
                        {u"operator1"_s, u"abc123"_s}}
            << QStringList{u"wrong: 密码错误"_s, u"wrong: 密码错误"_s, exceeded, u"refused: 用户被锁定"_s}
            << QStringList{refused(u"operator1"_s, u"密码错误"_s), refused(u"operator1"_s, u"密码错误"_s),
                           refused(u"operator1"_s, u"密码错误"_s), u"clerk | 4 | 用户operator1密码错误次数达到上限,已被锁定"_s,
                           refused(u"operator1"_s, u"账户已被锁定"_s)}
            << true;
        QTest::newRow("an administrator past the limit waits; one more wrong password ends at once")
            << QVariantList{}
            << Attempts{{u"admin001"_s, u"x1"_s},       {u"admin001"_s, u"x2"_s},       {u"admin001"_s, u"x3"_s},
                        {u"admin001"_s, u"abc123"_s, 1}, {u"admin001"_s, u"x4"_s, 31}, {u"admin001"_s, u"abc123"_s, 100}}
            << QStringList{u"wrong: 密码错误"_s, u"wrong: 密码错误"_s, exceeded, u"refused: 请29秒后再试"_s, exceeded,
                           u"authorised admin001"_s}
            << QStringList{refused(u"admin001"_s, u"密码错误"_s),     refused(u"admin001"_s, u"密码错误"_s),
                           refused(u"admin001"_s, u"密码错误"_s),     refused(u"admin001"_s, u"请29秒后再试"_s),
                           refused(u"admin001"_s, u"密码错误"_s),     u"admin001 | 7 | 签名用户admin001登录成功"_s}
            << false;
    }
    void authorisation()
    {
        QFETCH(QVariantList, operatorSetup);
        QFETCH(Attempts, attempts);
        QFETCH(QStringList, outcomes);
        QFETCH(QStringList, audit);
        QFETCH(bool, operatorLocked);
        if (!operatorSetup.isEmpty())
            setOperator(qint16(operatorSetup.at(0).toInt()), qint16(operatorSetup.at(1).toInt()), operatorSetup.at(2));
        if (operatorSetup.size() > 3)
            AccountRows::write(u"operator1"_s, u"type"_s, operatorSetup.at(3));

        QStringList seen;
        for (const Attempt &attempt : attempts) {
            const SignerAuthorisation::Result result =
                SignerAuthorisation::authorise(attempt.name, attempt.password, 0, signingStart.addSecs(attempt.secondsAfterStart));
            seen.append(outcomeText(result));
            const std::optional<SystemUser> signer = Constants::getInstance()->signUser();
            QCOMPARE(signer.has_value(), result.outcome == SignerAuthorisation::Outcome::Authorised);
            if (signer)
                QCOMPARE(signer->username, attempt.name);
        }
        QCOMPARE(seen, outcomes);
        QCOMPARE(auditTrail(), audit);
        QCOMPARE(storedUser(u"operator1"_s).status == QVariant(1), operatorLocked);
        QCOMPARE(storedUser(u"admin001"_s).status, QVariant(0));
    }

    // Guessing a password at the login and at a signature uses one set of tries.
    void loginAndSigningShareTheTries()
    {
        setOperator(1, 2, 0);
        QCOMPARE(ComplianceAccounts::attemptLogin(u"operator1"_s, u"x1"_s, 3, signingStart).outcome,
                 ComplianceAccounts::LoginOutcome::WrongPassword);
        QCOMPARE(ComplianceAccounts::attemptLogin(u"operator1"_s, u"x2"_s, 3, signingStart).outcome,
                 ComplianceAccounts::LoginOutcome::WrongPassword);
        QCOMPARE(outcomeText(SignerAuthorisation::authorise(u"operator1"_s, u"x3"_s, 3, signingStart)),
                 u"exceeded: 登录失败,超出尝试次数,禁止签名"_s);
        QCOMPARE(storedUser(u"operator1"_s).status, QVariant(1));
        // A signer's proof is no login: the login time stays as it was.
        QCOMPARE(ComplianceAccounts::unlockUser(u"operator1"_s).value, ComplianceAccounts::StateChange::Done);
        setOperator(1, 2, 0);
        QCOMPARE(outcomeText(SignerAuthorisation::authorise(u"operator1"_s, u"abc123"_s, 3, signingStart)),
                 u"authorised operator1"_s);
        QVERIFY(!storedUser(u"operator1"_s).loginTime);
        QCOMPARE(storedUser(u"operator1"_s).failedLogins, QVariant(0));
    }

    void signingStoresThenAudits()
    {
        const QByteArray first = StoredReadings::store(u"LOG-1"_s, 0, u"R_Frozen peas"_s);
        const QByteArray second = StoredReadings::store(u"LOG-2"_s, 1);
        SystemUser signer = storedUser(u"operator1"_s);
        QStringList heard;
        QObject receiver;
        NotificationCenter::sharedInstance().observe(QString(NotificationName::SignData), &receiver,
                                                     [&](const Notification &n) { heard.append(n.object.toString()); });
        QVERIFY(SignatureRecords::sign(signer, u"LOG-1"_s, first, u"批准"_s, signingStart.addSecs(3600)));
        QVERIFY(SignatureRecords::sign(signer, u"LOG-1"_s, first, u"审核"_s, signingStart));
        QVERIFY(SignatureRecords::sign(signer, u"LOG-1"_s, first, u"无效"_s, signingStart.addSecs(7200)));
        QVERIFY(SignatureRecords::sign(signer, u"LOG-2"_s, second, u"批准"_s, signingStart.addSecs(60)));
        QVERIFY(heard.isEmpty()); // told only when the caller announces it
        SignatureRecords::announceSignature(u"LOG-1"_s);
        QCOMPARE(heard, QStringList{u"LOG-1"_s});

        const StoreFetch<QList<DeviceLabel>> signatures = SignatureRecords::ofDataSet(u"LOG-1"_s);
        QVERIFY(signatures);
        QCOMPARE(signatures.value.size(), 3);
        QCOMPARE(signatures.value.at(0).label, u"审核"_s);
        QCOMPARE(signatures.value.at(1).label, u"批准"_s);
        QCOMPARE(signatures.value.at(2).label, u"无效"_s);
        const DeviceLabel &oldest = signatures.value.at(0);
        QCOMPARE(oldest.username, u"operator1"_s);
        QCOMPARE(oldest.name, u"Bo"_s);
        QCOMPARE(oldest.createTime, std::optional<QDateTime>(signingStart));
        QCOMPARE(oldest.imported, std::optional<bool>(false));
        // Each keeps the digest of the reading it was made on, and that reading's id.
        QCOMPARE(oldest.digest, SignatureBinding::ofReading(first, u"LOG-1"_s));
        QCOMPARE(SignatureRecords::ofDataSet(u"LOG-2"_s).value.constFirst().digest,
                 SignatureBinding::ofReading(second, u"LOG-2"_s));
        QVERIFY(SignatureRecords::ofDataSet(QString()).value.isEmpty());
        // The entries name the data set signed and carry its id; one stored without a name is named by its id.
        QCOMPARE(auditTrail().mid(0, 2),
                 (QStringList{u"clerk | 19 | 签名成功"_s, u"clerk | 19 | 用户operator1签名了数据: R_Frozen peas (LOG-1)"_s}));
        QCOMPARE(auditTrail().constLast(), u"clerk | 19 | 用户operator1签名了数据: LOG-2"_s);
        QCOMPARE(auditTrail().size(), 8);
        QStringList ids;
        for (const UserLog &entry : LocalStore::shared().findAll<UserLog>().value)
            ids.append(entry.logid);
        QCOMPARE(ids, (QStringList{u"LOG-1"_s, u"LOG-1"_s, u"LOG-1"_s, u"LOG-1"_s, u"LOG-1"_s, u"LOG-1"_s,
                                   u"LOG-2"_s, u"LOG-2"_s}));
    }

    // A signature that could not be stored is not audited as made; nor is one refused for
    // a reading not stored here, or shown otherwise than the store keeps it.
    void failedSigningLeavesNoTrace()
    {
        const QByteArray digest = StoredReadings::store(u"LOG-1"_s);
        LocalStore::shared().close();
        QVERIFY(!SignatureRecords::sign(storedUser(u"operator1"_s), u"LOG-1"_s, digest, u"批准"_s, signingStart));
        QVERIFY(LocalStore::shared().open(m_profile->storePath()));
        QVERIFY(SignatureRecords::ofDataSet(u"LOG-1"_s).value.isEmpty());
        QVERIFY(auditTrail().isEmpty());
        QVERIFY(!SignatureRecords::sign(storedUser(u"operator1"_s), QString(), digest, u"批准"_s, signingStart));
        const StoreResult notStored = SignatureRecords::sign(storedUser(u"operator1"_s), u"LOG-9"_s, digest, u"批准"_s,
                                                             signingStart);
        QCOMPARE(notStored.error, u"此数据没有保存在本机,不能签名"_s);
        std::shared_ptr<Device> otherLimits = StoredReadings::reading();
        otherLimits->config->TempAlarmHigh1 = 30.0;
        const StoreResult shownOtherwise = SignatureRecords::sign(
            storedUser(u"operator1"_s), u"LOG-1"_s, ReadingFingerprint::signedDigest(*otherLimits), u"批准"_s, signingStart);
        QCOMPARE(shownOtherwise.error, u"显示的数据与本机保存的数据不同,不能签名"_s);
        QVERIFY(SignatureRecords::ofDataSet(u"LOG-1"_s).value.isEmpty());
        QVERIFY(auditTrail().isEmpty());
    }

    void endingTheSignersAuthorisation_data()
    {
        QTest::addColumn<QString>("signer");
        QTest::addColumn<QStringList>("audit");
        QTest::addColumn<bool>("kept");
        QTest::newRow("another user signed") << u"operator1"_s
                                             << QStringList{u"clerk | 8 | 签名用户operator1退出登录"_s} << false;
        QTest::newRow("the logged-in user signed") << u"clerk"_s << QStringList{} << true;
    }
    void endingTheSignersAuthorisation()
    {
        QFETCH(QString, signer);
        QFETCH(QStringList, audit);
        QFETCH(bool, kept);
        SystemUser user;
        user.username = signer;
        Constants::getInstance()->setSignUser(user);
        SignatureRecords::endSignerAuthorisation();
        QCOMPARE(auditTrail(), audit);
        QCOMPARE(Constants::getInstance()->signUser().has_value(), kept);
        // Nobody authorised: nothing to end.
        Constants::getInstance()->setSignUser(std::nullopt);
        SignatureRecords::endSignerAuthorisation();
        QCOMPARE(auditTrail(), audit);
    }

    // When the signature is made, the authorisation given while "clerk" was logged in still
    // holds only for clerk or the signer at the keyboard, and only for a signer who is still
    // unlocked and holds the right. A refusal is audited with the data set's id.
    void authorisationAtTheMomentOfSigning_data()
    {
        QTest::addColumn<QString>("atKeyboard"); // logged in when the signature is made
        QTest::addColumn<QList<qint16>>("signerNow"); // initFlag and authority of operator1
        QTest::addColumn<QVariant>("signerState");    // operator1's state, as stored
        QTest::addColumn<QString>("refusal");          // empty: the signature may be made
        QTest::addColumn<QString>("refused");          // whose account the trail names
        const QList<qint16> signer{1, 2};
        const QVariant normal(0);
        QTest::newRow("the same session") << u"clerk"_s << signer << normal << QString() << QString();
        QTest::newRow("the signer logged in meanwhile") << u"operator1"_s << signer << normal << QString() << QString();
        QTest::newRow("somebody else without the right")
            << u"qa2"_s << signer << normal << u"用户qa2没有签名数据权限"_s << u"qa2"_s;
        QTest::newRow("somebody else with the right")
            << u"admin001"_s << signer << normal << u"签名授权已失效,请重新授权"_s << u"admin001"_s;
        QTest::newRow("the signer's right revoked meanwhile")
            << u"clerk"_s << QList<qint16>{1, 0} << normal << u"用户operator1没有签名数据权限"_s << u"operator1"_s;
        const auto stateRow = [&](const char *name, const QVariant &state, const QString &refusal) {
            QTest::newRow(name) << u"clerk"_s << signer << state << refusal << u"operator1"_s;
        };
        stateRow("the signer locked meanwhile", 1, u"用户被锁定"_s);
        stateRow("the signer disabled meanwhile", 2, u"用户已被停用"_s);
        stateRow("the signer in a state nobody here knows", 30000, u"用户已被停用"_s);
        // Wider than 16 bits: neither read as normal nor as locked.
        stateRow("the signer in state 65536", qlonglong(65536), u"用户已被停用"_s);
        stateRow("the signer in state 65537", qlonglong(65537), u"用户已被停用"_s);
        stateRow("the signer in a state written as text", u"0 disabled"_s, u"用户已被停用"_s);
        stateRow("the signer in a state written as a real", 0.5, u"用户已被停用"_s);
        // No state is the account model's default: normal.
        stateRow("the signer without a state", QVariant(), QString());
    }
    void authorisationAtTheMomentOfSigning()
    {
        QFETCH(QString, atKeyboard);
        QFETCH(QList<qint16>, signerNow);
        QFETCH(QVariant, signerState);
        QFETCH(QString, refusal);
        QFETCH(QString, refused);
        QVERIFY(ComplianceAccounts::addUser({u"qa2"_s, u"Qa"_s, u"QA"_s, u"abc123"_s}, 1));
        setOperator(1, 2, 0);
        const SystemUser signer = storedUser(u"operator1"_s);
        setOperator(signerNow.at(0), signerNow.at(1), signerState);
        if (atKeyboard != u"clerk")
            Constants::getInstance()->setCurrentUser(storedUser(atKeyboard));
        const std::optional<QString> refusedNow = SignerAuthorisation::refusalAtSigning(signer, u"clerk"_s, u"LOG-7"_s);
        QCOMPARE(refusedNow.value_or(QString()), refusal);
        const QList<UserLog> entries = LocalStore::shared().findAll<UserLog>().value;
        QCOMPARE(entries.size(), refusal.isEmpty() ? 0 : 1);
        if (!refusal.isEmpty()) {
            // A refusal of its own, not a signing, naming the account refused and the signer,
            // in the name of whoever is logged in.
            QCOMPARE(entries.first().detail,
                     u"用户%1的操作被拒绝:签名数据(签名用户operator1),原因:%2"_s.arg(refused, refusal));
            QCOMPARE(entries.first().username, atKeyboard);
            QCOMPARE(entries.first().logid, u"LOG-7"_s);
            QCOMPARE(entries.first().opttype, std::optional<qint16>(28));
        }
    }

private:
    std::unique_ptr<StoreTestProfile> m_profile;
};

CORVANE_TEST_MAIN(TestSigning)
#include "tst_signing.moc"
