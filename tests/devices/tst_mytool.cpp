/*
 * Tests the MyTool helpers: recognising models, telling whether they support humidity, generating
 * passwords and a few small utilities. The model checks build devices by class name and ask the
 * same questions of the logger, its decoded data set and its copy, which must all agree.
 * Customised product names are tried as well, since they change the displayed name but must not
 * change the model.
 */
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/MyTool.h"
#include "devices/Device.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QTest>

class tst_MyTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void modelTests_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("hdq6Pro");
        QTest::addColumn<bool>("zi4Dad");
        QTest::addColumn<bool>("humidity");
        QTest::newRow("HDQ6GPro") << "HDQ6GPro" << true << false << true;
        QTest::newRow("ZI4DadUsb") << "ZI4DadUsb" << false << true << false;
        QTest::newRow("ZI4DadHUsb") << "ZI4DadHUsb" << false << true << true;
        QTest::newRow("KQ4THC") << "KQ4THC" << false << false << true;
        QTest::newRow("KQ5") << "KQ5" << false << false << false;
        QTest::newRow("plain data set") << "Device" << false << false << false;
    }
    void modelTests()
    {
        QFETCH(QString, className);
        QFETCH(bool, hdq6Pro);
        QFETCH(bool, zi4Dad);
        QFETCH(bool, humidity);
        const auto logger = DeviceClasses::create(className);
        // A stored data set of the model answers like the logger.
        const auto stored = Device::decode(*logger->encode());
        for (const auto &device : {logger, stored, logger->copy()}) {
            QCOMPARE(MyTool::isHDQ6GPro(*device), hdq6Pro);
            QCOMPARE(MyTool::isZI4Dad(*device), zi4Dad);
            QCOMPARE(MyTool::supportHumidity(*device), humidity);
        }
    }

    void customisedNameDoesNotPassForAnotherModel()
    {
        // A customer may name a product anything; the layout choice must not follow.
        const auto device = DeviceClasses::create(QStringLiteral("Mirex5TH"));
        device->config->deviceProperties = 2;
        device->config->customizedProductModel = QStringLiteral("HDQ-6 Pro");
        // Shows that the customised name is in effect; otherwise the check below would pass
        // without testing anything.
        QCOMPARE(device->deviceName(), std::optional<QString>(QStringLiteral("HDQ-6 Pro")));
        QVERIFY(!MyTool::isHDQ6GPro(*device));
        device->config->customizedProductModel = QStringLiteral("ZI-4Dad");
        QVERIFY(!MyTool::isZI4Dad(*device));
    }

    void passwords()
    {
        QCOMPARE(MyTool::generatePasswordWithLength(0), QString());
        // A negative length counts as zero.
        QCOMPARE(MyTool::generatePasswordWithLength(-3), QString());
        // Leaves out I, O, l, o, 0 and 1, which are easily mistaken for one another; 56 characters
        // remain.
        const QRegularExpression allowed(QStringLiteral("^[A-HJ-NP-Za-km-np-z2-9]+$"));
        QSet<QString> seen;
        for (int i = 0; i < 500; ++i) {
            const QString password = MyTool::generatePasswordWithLength(6);
            QCOMPARE(password.size(), 6);
            QVERIFY2(allowed.match(password).hasMatch(), qPrintable(password));
            seen.insert(password);
        }
        // Six characters out of 56 give about 3 * 10^10 passwords, so 500 draws should hardly ever
        // repeat. A generator that keeps returning the same few values fails here.
        QVERIFY(seen.size() > 490);
        QCOMPARE(MyTool::generatePasswordWithLength(40).size(), 40);
    }

    void smallTools()
    {
        QCOMPARE(&MyTool::sharedSingleton(), &MyTool::sharedSingleton());
        const QDateTime noon(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC);
        // Noon UTC comes back as 11:00 UTC, one hour earlier.
        QCOMPARE(MyTool::adjustDateForDST(noon), noon.addSecs(-3600));
        // The zone name with trailing blanks is unknown everywhere.
        QCOMPARE(MyTool::isDayLightSavingTime(), false);
        // Passes as long as the call returns; nothing is checked afterwards.
        MyTool::copyToClipboard(QStringLiteral("no clipboard without a GUI"));
    }
};

CORVANE_TEST_GUILESS_MAIN(tst_MyTool)
#include "tst_mytool.moc"
