/*
 * Checks, without any network, how a typed address and port become the base URL of the platform.
 * One table covers which port texts isAcceptableCloudPort() takes, the other what cloudBaseUrl()
 * builds from both fields, or that it returns nothing when they make no usable URL.
 */
#include "cloud/CloudAddress.h"
#include "support/SuiteMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_CloudAddress : public QObject
{
    Q_OBJECT

private slots:
    void port_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("acceptable");
        // An empty port is acceptable because it means "none typed"; baseUrl_data() shows what
        // becomes of the address then.
        QTest::newRow("empty") << u""_s << true;
        QTest::newRow("lowest") << u"1"_s << true;
        QTest::newRow("https") << u"443"_s << true;
        QTest::newRow("highest") << u"65535"_s << true;
        // Accepted, as the value is 443 and the text has four digits. "000443" below has the same
        // value but six digits and is refused, so the length counts as well as the number.
        QTest::newRow("leading zero") << u"0443"_s << true;
        QTest::newRow("zero") << u"0"_s << false;
        // The first value past the 16-bit range, next to the accepted 65535.
        QTest::newRow("one too many") << u"65536"_s << false;
        QTest::newRow("five nines") << u"99999"_s << false;
        QTest::newRow("six digits") << u"000443"_s << false;
        QTest::newRow("letters") << u"abc"_s << false;
        QTest::newRow("negative") << u"-1"_s << false;
        // The port is not trimmed, unlike the address, where blanks at the ends are dropped.
        QTest::newRow("blank around") << u" 443"_s << false;
        QTest::newRow("decimal") << u"1.5"_s << false;
        // Unicode classes these characters as digits, so a check with QChar::isDigit() would let
        // them through. Just ASCII 0 to 9 may pass.
        QTest::newRow("full-width digits") << u"４４３"_s << false;
    }
    void port()
    {
        QFETCH(QString, port);
        QFETCH(bool, acceptable);
        QCOMPARE(isAcceptableCloudPort(port), acceptable);
    }

    void baseUrl_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("expected"); // null: no base address
        QTest::newRow("host and port") << u"cloud.corvanelog.example"_s << u"443"_s
                                       << u"https://cloud.corvanelog.example:443"_s;
        QTest::newRow("empty port adds no colon") << u"cloud.corvanelog.example"_s << u""_s
                                                  << u"https://cloud.corvanelog.example"_s;
        QTest::newRow("scheme kept") << u"http://cloud-test.corvanelog.example"_s << u"10023"_s
                                     << u"http://cloud-test.corvanelog.example:10023"_s;
        // With the port field empty, a port inside the address stays. When both are given, the
        // typed one replaces it: 8443 in the address and 443 in the field give 443, as the next
        // row shows.
        QTest::newRow("own port kept without a typed one") << u"http://cloud-test.corvanelog.example:10023"_s << u""_s
                                                           << u"http://cloud-test.corvanelog.example:10023"_s;
        QTest::newRow("typed port wins") << u"https://cloud.corvanelog.example:8443"_s << u"443"_s
                                         << u"https://cloud.corvanelog.example:443"_s;
        QTest::newRow("trailing slash dropped") << u"https://cloud.corvanelog.example/"_s << u"8080"_s
                                                << u"https://cloud.corvanelog.example:8080"_s;
        // A colon with no digits after it names no port, so it is removed.
        QTest::newRow("address ending in a colon") << u"cloud.corvanelog.example:"_s << u""_s
                                                   << u"https://cloud.corvanelog.example"_s;
        QTest::newRow("blanks trimmed") << u" cloud.corvanelog.example "_s << u""_s
                                        << u"https://cloud.corvanelog.example"_s;
        QTest::newRow("no address") << u""_s << u"443"_s << QString();
        QTest::newRow("port out of range") << u"cloud.corvanelog.example"_s << u"70000"_s << QString();
        QTest::newRow("port not a number") << u"cloud.corvanelog.example"_s << u"44a"_s << QString();
        // The scheme may be left out, which gives https, or be http or https as in the rows above;
        // ftp yields no base address.
        QTest::newRow("other scheme") << u"ftp://cloud.corvanelog.example"_s << u""_s << QString();
        QTest::newRow("no host") << u"https://"_s << u""_s << QString();
        // Trimming is for the ends alone; a blank in the middle makes the host unusable.
        QTest::newRow("blank inside the host") << u"cloud corvanelog.example"_s << u""_s << QString();
    }
    void baseUrl()
    {
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(QString, expected);
        const std::optional<QString> url = cloudBaseUrl(address, port);
        // The rows that expect no address hold a null QString. Should a URL come back after all,
        // it is printed with the failure.
        if (expected.isNull()) {
            QVERIFY2(!url, qPrintable(url.value_or(QString())));
            return;
        }
        QVERIFY(url);
        QCOMPARE(*url, expected);
        // Since *url equals expected by now, this also holds the table to the rule that a base
        // address does not end in a colon.
        QVERIFY(!url->endsWith(u':'));
    }
};

CORVANE_TEST_GUILESS_MAIN(tst_CloudAddress)
#include "tst_cloudaddress.moc"
