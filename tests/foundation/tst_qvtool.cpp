/*
 * Checks QVTool's text tests and time conversions by their results alone. Blank values and pattern
 * matches run from tables, one row per case, while user names and timestamps are checked directly
 * in their slots. The slots share no data; only the application setup in initTestCase comes before
 * them all.
 */
#include "foundation/QVTool.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QJsonValue>
#include <QTest>

class tst_QVTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void blankString_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("blank");
        QTest::newRow("none") << QVariant() << true;
        // The variant is valid here and holds a JSON null, so asking only whether the variant is
        // valid would miss this case.
        QTest::newRow("json null") << QVariant::fromValue(QJsonValue(QJsonValue::Null)) << true;
        QTest::newRow("null pointer") << QVariant::fromValue(nullptr) << true;
        QTest::newRow("empty") << QVariant(QString()) << true;
        QTest::newRow("blanks and line breaks") << QVariant(QStringLiteral(" \t\n\r ")) << true;
        QTest::newRow("text between blanks") << QVariant(QStringLiteral(" a ")) << false;
        // Zero is a value, not a missing one, and must not count as blank.
        QTest::newRow("a number") << QVariant(0) << false;
    }
    void blankString()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, blank);
        QCOMPARE(QVTool::isBlankString(value), blank);
    }

    void wholeTextMustMatch_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        const QString user = QStringLiteral("^[A-Za-z0-9]{1,15}$");
        QTest::newRow("user 15") << user << QStringLiteral("abcdefghij12345") << true;
        QTest::newRow("user 16") << user << QStringLiteral("abcdefghij123456") << false;
        QTest::newRow("user empty") << user << QString() << false;
        // No end anchor in the pattern, yet the whole text must match.
        QTest::newRow("phone 12 digits") << QStringLiteral("^[0-9]{11}") << QStringLiteral("123456789012") << false;
        // Pattern and text are identical, yet a pattern that does not compile matches nothing.
        QTest::newRow("invalid pattern") << QStringLiteral("([") << QStringLiteral("([") << false;
    }
    void wholeTextMustMatch()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        QCOMPARE(QVTool::isValidateByRegex(pattern, text), matches);
    }

    void cloudUserNames()
    {
        QVERIFY(QVTool::isValidCloundUserName(QStringLiteral("13800138000")));
        QVERIFY(QVTool::isValidCloundUserName(QStringLiteral("qa.manager@example.com")));
        QVERIFY(QVTool::isValidCloundUserName(QStringLiteral("QA01")));
        QVERIFY(!QVTool::isValidCloundUserName(QStringLiteral("qa manager")));
        QVERIFY(!QVTool::isEmailAddress(QStringLiteral("a@b.toolongtld")));
    }

    void timestamps()
    {
        const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
        const qint64 seconds = QVTool::timeSwitchTimestamp(QStringLiteral("2024-03-01 08:30:00"), format);
        // Only the sign and the round trip are checked, so no time zone is built into an expected
        // number.
        QVERIFY(seconds > 0);
        QCOMPARE(QVTool::timestampSwitchTime(seconds, format), QStringLiteral("2024-03-01 08:30:00"));
        QCOMPARE(QVTool::timeSwitchTimestamp(QStringLiteral("not a date"), format), qint64(0));
        // Zero doubles as the result for unreadable text, so it is shown as "#" instead of as a
        // date in 1970.
        QCOMPARE(QVTool::getTimeFromTimestamp(0, format), QStringLiteral("#"));
        // The clock may tick between the two calls, hence the tolerance of one second.
        QVERIFY(qAbs(QVTool::getNowTimestamp() - QDateTime::currentSecsSinceEpoch()) <= 1);
    }
};

CORVANE_TEST_GUILESS_MAIN(tst_QVTool)
#include "tst_qvtool.moc"
