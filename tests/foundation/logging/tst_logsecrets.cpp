#include "foundation/Constants.h"
#include "foundation/logging/LogSecrets.h"
#include "foundation/logging/SecretMasker.h"
#include "support/SuiteMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

#include <functional>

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


// The forms encoders make of a text, written here from what each encoder does, apart from
// the masking's own decoding.
namespace Encoded {

QString percent(const QString &text)
{
    // encodeURIComponent leaves these plain.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!'()*"));
}

QString percentLowerCase(const QString &text)
{
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(text));
    for (qsizetype i = 0; i + 2 < encoded.size(); ++i) {
        if (encoded.at(i) == u'%') {
            encoded[i + 1] = encoded.at(i + 1).toLower();
            encoded[i + 2] = encoded.at(i + 2).toLower();
        }
    }
    return encoded;
}

// application/x-www-form-urlencoded: a space is "+", a "+" is "%2B".
QString form(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, " ")).replace(u' ', u'+');
}

// A JSON string's content as Qt's writer makes it (non-ASCII characters as they are).
QString json(const QString &text)
{
    const QString array = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    return array.mid(2, array.size() - 4);
}

// As JSON.stringify-then-ASCII writers make it: every character beyond ASCII as \uXXXX.
QString jsonAscii(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            escaped += QString(u'\\') + c;
        else if (c.unicode() >= 0x80)
            escaped += u"\\u%1"_s.arg(uint(c.unicode()), 4, 16, QChar(u'0'));
        else
            escaped += c;
    }
    return escaped;
}

// A JavaScript string literal that escapes every character but letters and digits.
QString javaScript(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        if (c.unicode() < 0x80 && c.isLetterOrNumber())
            escaped += c;
        else if (c.unicode() < 0x80)
            escaped += u"\\x%1"_s.arg(uint(c.unicode()), 2, 16, QChar(u'0'));
        else
            escaped += u"\\u%1"_s.arg(uint(c.unicode()), 4, 16, QChar(u'0')).toUpper().replace(u"\\U"_s, u"\\u"_s);
    }
    return escaped;
}

QString html(const QString &text)
{
    return text.toHtmlEscaped().replace(u'\'', u"&#39;"_s);
}

// Every character but letters and digits as a numeric reference to its code point.
QString htmlNumeric(const QString &text, bool hex)
{
    QString escaped;
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x80 && QChar(char16_t(c)).isLetterOrNumber())
            escaped += QChar(char16_t(c));
        else
            escaped += hex ? u"&#x%1;"_s.arg(uint(c), 0, 16) : u"&#%1;"_s.arg(uint(c));
    }
    return escaped;
}

QString base64(const QString &text, QByteArray::Base64Options options = QByteArray::Base64Encoding)
{
    return QString::fromLatin1(text.toUtf8().toBase64(options));
}

struct Form
{
    const char *name;
    std::function<QString(const QString &)> encode;
};

QList<Form> everyForm()
{
    return {
        {"plain", [](const QString &s) { return s; }},
        {"percent", percent},
        {"percent, lower case", percentLowerCase},
        {"form", form},
        {"percent twice", [](const QString &s) { return percent(percent(s)); }},
        {"JSON", json},
        {"JSON, ASCII", jsonAscii},
        {"JavaScript", javaScript},
        {"HTML", html},
        {"HTML decimal", [](const QString &s) { return htmlNumeric(s, false); }},
        {"HTML hex", [](const QString &s) { return htmlNumeric(s, true); }},
        {"JSON, percent-encoded", [](const QString &s) { return percent(json(s)); }},
        {"JSON in HTML", [](const QString &s) { return html(json(s)); }},
        {"base64", [](const QString &s) { return base64(s); }},
        {"base64url", [](const QString &s) { return base64(s, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals); }},
        {"base64, percent-encoded", [](const QString &s) { return percent(base64(s)); }},
    };
}

} // namespace Encoded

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


    // A secret that ends in a backslash, in each encoded form, with the punctuation a line
    // puts after a value: a backslash decoded from one form is never read as escaping what
    // follows it.
    void secretEndingInBackslash_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("after");
        const QList<QString> secrets{u"pa55w0rd\\"_s, u"p&55 \"w0rd\\"_s};
        for (const QString &secret : secrets) {
            for (const Encoded::Form &form : Encoded::everyForm()) {
                for (const QString &after : {u"&"_s, u"\""_s, u";"_s, u">"_s})
                    QTest::addRow("%s, %s, then %s", qPrintable(secret), form.name, qPrintable(after))
                        << secret << QString::fromLatin1(form.name) << after;
            }
        }
    }
    void secretEndingInBackslash()
    {
        QFETCH(QString, secret);
        QFETCH(QString, form);
        QFETCH(QString, after);
        SecretMasker masker;
        masker.keep(secret);
        const QList<Encoded::Form> forms = Encoded::everyForm();
        const auto it = std::find_if(forms.cbegin(), forms.cend(), [&](const Encoded::Form &f) { return form == QLatin1String(f.name); });
        QVERIFY(it != forms.cend());
        const QString line = u"password="_s + it->encode(secret) + after + u"remember=1"_s;
        QCOMPARE(masker.masked(line), u"password=…"_s + after + u"remember=1"_s);
    }

    // The line the report quoted, and the smallest secrets counted in bytes: three Chinese
    // characters are nine bytes, "ab€" five; both are looked for in every form. Three ASCII
    // characters are not (they would mask ordinary words).
    void secretsCountedInBytes_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<bool>("masked");
        QTest::newRow("three Chinese characters") << u"密码锁"_s << true;
        QTest::newRow("ab€") << u"ab€"_s << true;
        QTest::newRow("two accented letters") << u"éé"_s << true; // four bytes
        QTest::newRow("ab, then one accented letter") << u"aé"_s << false; // three bytes
        QTest::newRow("three ASCII characters") << u"a1\\"_s << false;
    }
    void secretsCountedInBytes()
    {
        QFETCH(QString, secret);
        QFETCH(bool, masked);
        SecretMasker masker;
        masker.keep(secret);
        for (const Encoded::Form &form : Encoded::everyForm()) {
            const QString line = u"login \"u1\" with "_s + form.encode(secret) + u" ok"_s;
            QCOMPARE(masker.masked(line), masked ? u"login \"u1\" with … ok"_s : line);
        }
        SecretMasker report;
        report.keep(u"pa55w0rd\\"_s);
        QCOMPARE(report.masked(u"POST /login password=pa55w0rd%5C&remember=1"_s), u"POST /login password=…&remember=1"_s);
    }

    // A seeded search against the plain reference: secrets of any printable characters
    // (backslashes, quotes, per cent and plus signs, letters beyond Latin, characters beyond
    // the first plane), each written in every form between ordinary log text. A secret of
    // four bytes or more leaves nothing of itself and nothing else is lost: the line is
    // exactly the text around it with one "…" in its place. A shorter one leaves the line
    // as it was.
    void seededSearchAgainstPlainReference_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= 4; ++seed)
            QTest::addRow("seed %u", seed) << seed;
    }
    void seededSearchAgainstPlainReference()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        const QString awkward = u"\\\"'%+&;<>=#/?: "_s;
        const QList<QPair<char32_t, char32_t>> ranges{{0x21, 0x7E}, {0xC0, 0x17F}, {0x391, 0x3C9}, {0x410, 0x44F},
                                                      {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3}, {0x1F600, 0x1F64F}};
        const QStringList before{u"password="_s, u"login {\"password\":\""_s, u"<input value=\""_s,
                                 u"GET /api/user?token="_s, u"Cookie: s="_s, u"reply '"_s, u"密码："_s};
        const QStringList after{u"&remember=1"_s, u"\"}"_s, u"\">"_s, u"; path=/"_s, u" at line 3"_s, u"'"_s, u")"_s};
        const QList<Encoded::Form> forms = Encoded::everyForm();
        int searched = 0;
        for (int n = 0; n < 400; ++n) {
            QString secret;
            const int length = 1 + int(random.bounded(12));
            for (int i = 0; i < length; ++i) {
                if (random.bounded(3) == 0) {
                    secret += awkward.at(random.bounded(awkward.size()));
                    continue;
                }
                const auto &[first, last] = ranges.at(random.bounded(ranges.size()));
                const char32_t c = first + char32_t(random.bounded(quint32(last - first + 1)));
                secret += QString::fromUcs4(&c, 1);
            }
            SecretMasker masker;
            masker.keep(secret);
            const bool looked = secret.toUtf8().size() >= 4;
            for (const Encoded::Form &form : forms) {
                const QString opening = before.at(random.bounded(before.size()));
                const QString closing = after.at(random.bounded(after.size()));
                const QString line = opening + form.encode(secret) + closing;
                const QString expected = looked ? opening + u'…' + closing : line;
                const QString logged = masker.masked(line);
                QVERIFY2(logged == expected, qPrintable(u"seed %1, secret %2 (%3), %4: %5 logged as %6"_s.arg(seed).arg(secret).arg(QString::fromLatin1(secret.toUtf8().toHex())).arg(QString::fromLatin1(form.name), line, logged)));
                ++searched;
            }
        }
        QCOMPARE(searched, 400 * int(forms.size()));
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
