/*
 * Checks the log SDK's shared manager with Qt Test: its answers to resource keys under several
 * software types, the message it logs, and the SDK's version symbols. The manager tests work on
 * the one instance from sharedManager(), so a type set by one would carry into the next. Those
 * that set a type therefore put it back to 0 at their end.
 */
#include "support/SuiteMain.h"
#include <QVCorvaneLogSDK.h>

#include <QTest>
#include <QUrl>

class TestBranding : public QObject
{
    Q_OBJECT
private slots:
    // Declared first because Qt Test runs slots in declaration order, and this one needs the
    // manager as it is before a type has been set.
    void beforeAnyTypeEveryKeyIsEmpty_data();
    void beforeAnyTypeEveryKeyIsEmpty();
    void resourceTable_data();
    void resourceTable();
    void secondTypeHolds();
    void setSoftwareTypeLogsTheNumber();
    void versionSymbols();
};

void TestBranding::beforeAnyTypeEveryKeyIsEmpty_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("logo") << "logo";
    QTest::newRow("Software") << "Software";
    QTest::newRow("BaseApi") << "BaseApi";
    QTest::newRow("empty") << "";
}

void TestBranding::beforeAnyTypeEveryKeyIsEmpty()
{
    QFETCH(QString, key);
    auto *manager = QVCorvaneLogManager::sharedManager();
    QCOMPARE(manager->sfType(), 0);
    QCOMPARE(manager->GRK(key), QString());
}

void TestBranding::resourceTable_data()
{
    QTest::addColumn<qint64>("type");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1001 logo") << qint64(1001) << "logo" << "XX";
    QTest::newRow("1001 Software") << qint64(1001) << "Software" << "XX";
    QTest::newRow("1002 logo") << qint64(1002) << "logo" << "XX";
    QTest::newRow("1001 unknown key") << qint64(1001) << "BaseAPI" << "";
    QTest::newRow("1002 lower case") << qint64(1002) << "baseapi" << "";
    QTest::newRow("1002 upper case") << qint64(1002) << "LOGO" << "";
    QTest::newRow("other type") << qint64(1003) << "logo" << "";
    QTest::newRow("type 0") << qint64(0) << "BaseApi" << "";
}

void TestBranding::resourceTable()
{
    QFETCH(qint64, type);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    auto *manager = QVCorvaneLogManager::sharedManager();
    manager->setSfType(type);
    // Both getters have to give the same answer for one type and key.
    QCOMPARE(manager->getResourceNameByKey(key), expected);
    QCOMPARE(manager->GRK(key), expected);
    manager->setSfType(0);
}

void TestBranding::secondTypeHolds()
{
    auto *manager = QVCorvaneLogManager::sharedManager();
    manager->setSoftwareType(1001);
    const QUrl production(manager->GRK(QStringLiteral("BaseApi")));
    QCOMPARE(production.scheme(), QStringLiteral("https"));
    // QUrl reports -1 when the address names no port.
    QCOMPARE(production.port(), -1);
    QVERIFY(production.path().isEmpty());

    // No reset to 0 in between: the second type has to replace the first directly.
    manager->setSoftwareType(1002);
    QCOMPARE(manager->sfType(), 1002);
    const QUrl test(manager->GRK(QStringLiteral("BaseApi")));
    QCOMPARE(test.scheme(), QStringLiteral("http"));
    QCOMPARE(test.port(), 10023);
    QVERIFY(test.path().isEmpty());
    manager->setSfType(0);
}

void TestBranding::setSoftwareTypeLogsTheNumber()
{
    // Announced before the call, since Qt Test matches messages as they arrive; the test fails if
    // this text is not logged.
    QTest::ignoreMessage(QtInfoMsg, "QVCorvaneLogSDK 初始化设置成功，类型为:1001");
    QVCorvaneLogManager::sharedManager()->setSoftwareType(QVariant(1001));
    QVCorvaneLogManager::sharedManager()->setSfType(0);
}

void TestBranding::versionSymbols()
{
    QCOMPARE(QVCorvaneLogSDKVersionNumber, 1.0);
    // Compared up to the terminating null, so the double space and the closing newline count.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(QVCorvaneLogSDKVersionString)),
             QByteArray("@(#)PROGRAM:QVCorvaneLogSDK  PROJECT:QVCorvaneLogSDK-1\n"));
}

CORVANE_TEST_GUILESS_MAIN(TestBranding)
#include "tst_branding.moc"
