// Numbers handed to the C libraries keep their decimal point under a desktop that writes a
// comma: Qt sets the C locale from the desktop at start, and the property-list reader parses
// "12.5" through it.

#include "foundation/archive/PropertyListResource.h"
#include "foundation/i18n/CNumbers.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <langinfo.h>

#include <clocale>
#include <cstdio>

// Switches the whole process to a Spanish locale for the run, so that numbers printed or parsed
// through the C library use a comma unless a CNumbers object is alive.
class TestCNumbers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        // A null locale only asks for the current name. The C library may overwrite that string at
        // the next setlocale, so it is kept as a copy.
        m_before = std::setlocale(LC_ALL, nullptr);
        QVERIFY2(std::setlocale(LC_ALL, "es_ES.UTF-8"), "no es_ES.UTF-8 locale: scripts/setup generates it");
        QCOMPARE(printed(1.5), QByteArray("1,5")); // the trap is live
    }

    void cleanupTestCase() { std::setlocale(LC_ALL, m_before.constData()); }

    void onlyNumbersChangeAndOnlyWhileHeld()
    {
        {
            const CNumbers points;
            QCOMPARE(printed(1.5), QByteArray("1.5"));
            // The character set must still be the desktop's: only the number format may change.
            QCOMPARE(QByteArray(nl_langinfo(CODESET)), QByteArray("UTF-8"));
            {
                // Objects may be nested. When the inner one goes, the outer must still keep the
                // point, which the 2.5 below checks.
                const CNumbers again;
                QCOMPARE(printed(-0.25), QByteArray("-0.25"));
            }
            QCOMPARE(printed(2.5), QByteArray("2.5"));
        }
        QCOMPARE(printed(1.5), QByteArray("1,5"));
    }

    void propertyListRealsUnderACommaDesktop_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("fraction") << QByteArray("12.5") << 12.5;
        QTest::newRow("negative") << QByteArray("-3.75") << -3.75;
        // The exponent must survive too: 1.5e2 is 150.
        QTest::newRow("exponent") << QByteArray("1.5e2") << 150.0;
        QTest::newRow("whole") << QByteArray("7") << 7.0;
    }

    void propertyListRealsUnderACommaDesktop()
    {
        QFETCH(QByteArray, text);
        QFETCH(double, value);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("limits.plist"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<plist version=\"1.0\"><dict><key>High</key><real>"
                   + text + "</real></dict></plist>\n");
        // Closing writes out buffered text, so the reader finds the complete file.
        file.close();
        const auto list = readPropertyList(path);
        QVERIFY(list);
        QCOMPARE(list->toMap().value(QStringLiteral("High")).toDouble(), value);
        QCOMPARE(printed(1.5), QByteArray("1,5")); // the desktop's own numbers again afterwards
    }

private:
    // %g takes its decimal sign from the C locale, so the result shows which number format is in
    // force.
    static QByteArray printed(double value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return QByteArray(text);
    }

    QByteArray m_before;
};

CORVANE_TEST_GUILESS_MAIN(TestCNumbers)
#include "tst_cnumbers.moc"
