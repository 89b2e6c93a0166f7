#include "foundation/Constants.h"
#include "foundation/logging/LogSecrets.h"
#include "support/SuiteMain.h"

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// A token with the characters that encodings treat differently; its encoded forms below are
// written out by hand.
const QString kToken = u"tok/Cons+ole=77Ab?>"_s;
const QString kDigest = u"fab2d67a06b015b561d0334115192db3"_s; // MD5 of a password
const QString kPassword = u"pässwörd1"_s;

Q_LOGGING_CATEGORY(lcSecretsTest, "corvane.secretstest")

QStringList g_lines;

void keepLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_lines << message;
}

} // namespace

class TestLogSecrets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        LogSecrets::keep(kToken);
        LogSecrets::keep(kDigest);
        LogSecrets::keep(kPassword);
    }

    void everyFormIsMasked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        QTest::newRow("bare") << u"token tok/Cons+ole=77Ab?> here"_s << u"token … here"_s;
        QTest::newRow("JSON, slash escaped") << uR"({"token":"tok\/Cons+ole=77Ab?>"})"_s << uR"({"token":"…"})"_s;
        QTest::newRow("JSON unicode escapes") << uR"("tok\u002fCons\u002Bole\u003d77Ab\u003f\u003E")"_s << u"\"…\""_s;
        QTest::newRow("another cookie") << u"Cookie: SESSION=tok/Cons+ole=77Ab?>; path=/"_s << u"Cookie: SESSION=…; path=/"_s;
        QTest::newRow("path") << u"GET /api/user/tok/Cons+ole=77Ab?>/profile"_s << u"GET /api/user/…/profile"_s;
        QTest::newRow("bearer") << u"Authorization: Bearer tok/Cons+ole=77Ab?>"_s << u"Authorization: Bearer …"_s;
        QTest::newRow("percent-encoded") << u"t=tok%2FCons%2Bole%3D77Ab%3F%3E&x=1"_s << u"t=…&x=1"_s;
        QTest::newRow("percent, lower case") << u"tok%2fCons%2bole%3d77Ab%3f%3e"_s << u"…"_s;
        QTest::newRow("partly encoded") << u"tok/Cons%2Bole=77Ab%3F>"_s << u"…"_s;
        QTest::newRow("encoded twice") << u"tok%252FCons%252Bole%253D77Ab%253F%253E"_s << u"…"_s;
        QTest::newRow("thrown error") << u"Uncaught Error: bad token tok/Cons+ole=77Ab?> at line 3"_s
                                      << u"Uncaught Error: bad token … at line 3"_s;
        QTest::newRow("HTML references") << u"<p>tok&#47;Cons&#x2B;ole&#61;77Ab&#63;&gt;</p>"_s << u"<p>…</p>"_s;
        QTest::newRow("base64") << u"b=dG9rL0NvbnMrb2xlPTc3QWI/Pg== end"_s << u"b=… end"_s;
        QTest::newRow("base64url") << u"b=dG9rL0NvbnMrb2xlPTc3QWI_Pg end"_s << u"b=… end"_s;
        QTest::newRow("base64, percent-encoded") << u"b=dG9rL0NvbnMrb2xlPTc3QWI%2FPg%3D%3D"_s << u"b=…"_s; // the padding goes with it
        QTest::newRow("base64, one byte in") << u"eHRvay9Db25zK29sZT03N0FiPz4="_s << u"…"_s;
        QTest::newRow("basic authorisation") << u"Basic dXNlcjp0b2svQ29ucytvbGU9NzdBYj8+"_s << u"Basic dXNl…"_s; // "use" stays
        QTest::newRow("digest in capitals") << u"hash FAB2D67A06B015B561D0334115192DB3."_s << u"hash …."_s;
        QTest::newRow("password, UTF-8 percent-encoded") << u"password=p%C3%A4ssw%C3%B6rd1&x"_s << u"password=…&x"_s;
        QTest::newRow("nothing secret") << u"record sync: page 2 of 3"_s << u"record sync: page 2 of 3"_s;
    }
    void everyFormIsMasked()
    {
        QFETCH(QString, text);
        QFETCH(QString, logged);
        QCOMPARE(LogSecrets::masked(text), logged);
    }

    // The handler masks every line of every category and level before the handler below it
    // sees it.
    void handlerMasksEveryLine()
    {
        g_lines.clear();
        const QtMessageHandler below = qInstallMessageHandler(keepLine);
        const QtMessageHandler replaced = LogSecrets::installMaskingHandler();
        QVERIFY(replaced == &keepLine);
        QLoggingCategory::setFilterRules(u"corvane.secretstest.debug=true"_s);
        const auto restore = qScopeGuard([below] {
            qInstallMessageHandler(below);
            QLoggingCategory::setFilterRules(QString());
        });
        qCDebug(lcSecretsTest) << "login with" << kPassword;
        qCWarning(lcSecretsTest).noquote() << u"reply {\"token\":\"tok\\/Cons+ole=77Ab?>\"}"_s;
        qInfo("%s", qPrintable(kDigest));
        QCOMPARE(g_lines, (QStringList{u"login with \"…\""_s, u"reply {\"token\":\"…\"}"_s, u"…"_s}));
    }

    void complianceDigestsUntilExit();

    // A token far longer than the platform's (a signed token with claims) is masked too, in
    // its plain, percent-encoded, escaped and base64 forms.
    void longSecretIsMasked_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("1,000 characters") << 1000;
        QTest::newRow("20,000 characters") << 20000;
    }
    void longSecretIsMasked()
    {
        QFETCH(int, length);
        QString token;
        const QString alphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_./+="_s;
        for (int i = 0; i < length; ++i)
            token += alphabet.at((i * 7 + i / 13) % alphabet.size());
        LogSecrets::keep(token);
        const QString percent = QString::fromLatin1(QUrl::toPercentEncoding(token));
        const QString json = QString(token).replace(u'/', u"\\/"_s);
        const QString base64 = QString::fromLatin1(token.toUtf8().toBase64());
        for (const QString &form : {token, percent, json, base64})
            QCOMPARE(LogSecrets::masked(u"<"_s + form + u">"_s), u"<…>"_s);
    }

    // A secret of 4 to 8 bytes in base64 and base64url, at each of the three places it can
    // start in a 3-byte group, plain and percent-encoded, inside a longer encoded value: every
    // character that holds a bit of it is masked, and the characters of the bytes around it
    // (beyond the three that the mask may take at either end) are left.
    void shortSecretsInBase64_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("url");
        QTest::addColumn<bool>("percent");
        // Characters that come out as "+" and "/" (or "-" and "_") at one alignment or another.
        const QString full = u"w?>~x?>~"_s;
        for (int length = 4; length <= 8; ++length) {
            for (int offset = 0; offset < 3; ++offset) {
                for (const bool url : {false, true}) {
                    for (const bool percent : {false, true}) {
                        QTest::addRow("%d bytes, %d in, %s%s", length, offset, url ? "base64url" : "base64",
                                      percent ? ", percent-encoded" : "")
                            << full.left(length) << offset << url << percent;
                    }
                }
            }
        }
    }
    void shortSecretsInBase64()
    {
        QFETCH(QString, secret);
        QFETCH(int, offset);
        QFETCH(bool, url);
        QFETCH(bool, percent);
        LogSecrets::keep(secret);
        // Six bytes before the secret's group and six after it, none of them the secret's.
        const QByteArray before = QByteArray("ABCDEF") + QByteArray("GH").left(offset);
        const QByteArray after = "IJKLMNOP";
        const QByteArray bytes = before + secret.toUtf8() + after;
        const QByteArray::Base64Options options = url ? QByteArray::Base64UrlEncoding : QByteArray::Base64Encoding;
        const QString encoded = QString::fromLatin1(bytes.toBase64(options));
        // The characters that hold a bit of the secret: [first, end).
        const qsizetype first = 8 * before.size() / 6;
        const qsizetype end = (8 * (before.size() + secret.toUtf8().size()) + 5) / 6;
        QString line = encoded;
        if (percent)
            line = QString::fromLatin1(QUrl::toPercentEncoding(encoded));
        const QString logged = LogSecrets::masked(u"v="_s + line + u";"_s);
        // The percent-encoded line keeps its characters one for one up to the first "%".
        const QString kept = logged.mid(2, logged.indexOf(u'…') - 2);
        QVERIFY2(logged.count(u'…') == 1, qPrintable(logged));
        QVERIFY2(kept.size() <= first && kept.size() >= first - 3, qPrintable(u"%1 kept before: %2"_s.arg(logged).arg(kept.size())));
        QVERIFY2(encoded.startsWith(kept), qPrintable(logged));
        const QString rest = QString::fromLatin1(QByteArray::fromPercentEncoding(logged.mid(logged.indexOf(u'…') + 1).toLatin1()));
        QVERIFY2(rest.endsWith(u';') && encoded.endsWith(rest.chopped(1)), qPrintable(logged));
        const qsizetype keptAfter = rest.size() - 1;
        QVERIFY2(keptAfter <= encoded.size() - end, qPrintable(logged));
        QVERIFY2(keptAfter >= encoded.size() - end - 3 - 2, qPrintable(logged)); // three edge characters, the padding
    }

    // A secret that itself holds what reads as an escape is found as it stands and in the
    // forms encoders make of it; so is one written beside text that ends like an escape.
    void secretsWithEscapeCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        QTest::newRow("as it stands") << u"pw p%41ss&lt;w\\d!"_s << u"pw …!"_s;
        QTest::newRow("percent-encoded") << u"pw=p%2541ss%26lt%3Bw%5Cd&x"_s << u"pw=…&x"_s;
        QTest::newRow("JSON") << uR"({"pw":"p%41ss&lt;w\\d"})"_s << uR"({"pw":"…"})"_s;
        QTest::newRow("digest after a per cent sign") << u"load 100%fab2d67a06b015b561d0334115192db3"_s << u"load 100%…"_s;
    }
    void secretsWithEscapeCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, logged);
        LogSecrets::keep(u"p%41ss&lt;w\\d"_s);
        QCOMPARE(LogSecrets::masked(text), logged);
    }

    // A new secret adds to the earlier ones; too short a value is not looked for (it would
    // mask ordinary words and numbers).
    void laterSecretsAddToEarlierOnes()
    {
        LogSecrets::keep(u"new-token-42"_s);
        QCOMPARE(LogSecrets::masked(kToken + u" new-token-42"_s), u"… …"_s);
        LogSecrets::keep(u"abc"_s);
        QCOMPARE(LogSecrets::masked(u"abc"_s), u"abc"_s);
    }
};

// The password digests of the compliance users who logged in or signed stay secrets after
// they log out or the signature is made.
void TestLogSecrets::complianceDigestsUntilExit()
{
    const QString userDigest = u"$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHQ$aGFzaGhhc2hoYXNo"_s;
    const QString signerDigest = u"0cc175b9c0f1b6a831c399e269772661"_s;
    SystemUser user;
    user.username = u"li"_s;
    user.password = userDigest;
    SystemUser signer = user;
    signer.password = signerDigest;
    Constants::getInstance()->setCurrentUser(user);
    Constants::getInstance()->setSignUser(signer);
    QCOMPARE(LogSecrets::masked(u"row "_s + userDigest + u" / "_s + signerDigest), u"row … / …"_s);
    Constants::getInstance()->setCurrentUser(std::nullopt);
    Constants::getInstance()->setSignUser(std::nullopt);
    QCOMPARE(LogSecrets::masked(u"row "_s + userDigest + u" / "_s + signerDigest), u"row … / …"_s);
}

CORVANE_TEST_GUILESS_MAIN(TestLogSecrets)
#include "tst_logsecrets.moc"
