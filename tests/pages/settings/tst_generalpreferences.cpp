/*
 * Checks the general tab, where the user picks a date and a time format: the lists offered, the
 * choices it opens on, the example under each list, and saving. A SettingsProfile gives each case
 * a fresh folder, any stored choice is written with QSettings, and the page is made and shown
 * after that. isChanged() compares the pop-ups with the stored numbers and saveConfig() brings the
 * two together. Because the examples show the current time, the tests read the clock before and
 * after the page does its work and accept either text.
 */
#include "SettingsTestSupport.h"

#include "pages/settings/QVSystemSettingBaseViewController.h"
#include "toolkit/PopUpOptions.h"
#include "toolkit/QVPopUpButton.h"
#include "devices/DeviceDict.h"
#include "devices/DeviceLayer.h"
#include "foundation/dates/DateDisplay.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

QStringList titles(const QComboBox *popUp)
{
    QStringList list;
    for (int i = 0; i < popUp->count(); ++i)
        list.append(popUp->itemText(i));
    return list;
}

// The example shown must be one of the two texts of the clock before and after.
bool isExampleOf(const QString &line, const std::function<QString(const QDateTime &)> &format,
                 const QDateTime &before, const QDateTime &after)
{
    // A page filled at 12:00:00 may be checked at 12:00:01. Trying both readings keeps a second
    // that passes in between from failing the test.
    return line == u"示例:"_s + format(before) || line == u"示例:"_s + format(after);
}

} // namespace

class tst_GeneralPreferences : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        installDeviceLayerHooks();
    }

    void popUpsListTheTablesInValueOrder_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("dates") << u"DateFormat"_s;
        QTest::newRow("times") << u"TimeFormat"_s;
    }
    void popUpsListTheTablesInValueOrder()
    {
        QFETCH(QString, table);
        SettingsProfile profile;
        QVSystemSettingBaseViewController page;
        page.show();
        const QComboBox *popUp = table == u"DateFormat"_s ? static_cast<QComboBox *>(page.dateFormatBtn())
                                                          : static_cast<QComboBox *>(page.timeFormatBtn());
        QList<DeviceDictEntry> entries = DeviceDict::sharedInstance()->getDictArray(table).value();
        // A list with one entry would pass in whatever order, so at least two are needed for the
        // check to mean something.
        QVERIFY(entries.size() >= 2);
        // Sorted here by value, so the expectation does not depend on the order in which the table
        // hands out its entries.
        std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.value < b.value; });
        QStringList expected;
        for (int i = 0; i < entries.size(); ++i) {
            expected.append(entries.at(i).name);
            // The number kept with each item is what gets stored, so it must belong to the same
            // entry as the title at that index.
            QCOMPARE(popUp->itemData(i).toInt(), entries.at(i).value);
        }
        QCOMPARE(titles(popUp), expected);
    }

    void opensOnTheStoredChoices_data()
    {
        QTest::addColumn<QVariant>("date");
        QTest::addColumn<QVariant>("time");
        QTest::addColumn<QString>("datePattern");
        QTest::addColumn<QString>("timePattern");
        QTest::addColumn<bool>("changed");
        // With no key stored both choices read as 0, and these are the patterns of value 0. That
        // counts as unchanged.
        QTest::newRow("nothing stored") << QVariant() << QVariant() << u"yyyy-MM-dd"_s << u"HH:mm:ss"_s << false;
        QTest::newRow("stored") << QVariant(3) << QVariant(1) << u"dd/MM/yyyy"_s << u"hh:mm:ss a"_s << false;
        // No item carries 99: none is chosen, which reads as 0 and so differs from 99.
        QTest::newRow("unknown value") << QVariant(99) << QVariant(0) << QString() << u"HH:mm:ss"_s << true;
    }
    void opensOnTheStoredChoices()
    {
        QFETCH(QVariant, date);
        QFETCH(QVariant, time);
        QFETCH(QString, datePattern);
        QFETCH(QString, timePattern);
        QFETCH(bool, changed);
        SettingsProfile profile;
        QSettings settings;
        // An invalid variant leaves the key out altogether, so the first row tests missing
        // settings and not empty ones.
        if (date.isValid())
            settings.setValue(u"dateFormat"_s, date);
        if (time.isValid())
            settings.setValue(u"timeFormat"_s, time);

        QVSystemSettingBaseViewController page;
        // The examples are written during show(), so the two clock readings enclose exactly that
        // call.
        const QDateTime before = QDateTime::currentDateTime();
        page.show();
        const QDateTime after = QDateTime::currentDateTime();

        // A null pattern marks the row in which no item is chosen. The option then reads 0 while
        // 99 is stored, which is why that row expects isChanged() to be true.
        if (!datePattern.isNull()) {
            QCOMPARE(page.dateFormatBtn()->currentText(), datePattern);
            QCOMPARE(getSelectOption(page.dateFormatBtn()), date.toInt());
        } else {
            QCOMPARE(getSelectOption(page.dateFormatBtn()), 0);
        }
        QCOMPARE(page.timeFormatBtn()->currentText(), timePattern);
        QVERIFY2(isExampleOf(page.dateFormatLabel()->text(),
                             [&](const QDateTime &d) { return formatDate(d, page.dateFormatBtn()->currentText()); },
                             before, after),
                 qPrintable(page.dateFormatLabel()->text()));
        QVERIFY2(isExampleOf(page.timeFormatLabel()->text(),
                             [&](const QDateTime &d) { return formatTime(d, timePattern); }, before, after),
                 qPrintable(page.timeFormatLabel()->text()));
        QCOMPARE(page.isChanged(), changed);
    }

    void changingAChoiceUpdatesItsExampleAndSaves_data()
    {
        QTest::addColumn<bool>("date");
        QTest::newRow("date") << true;
        QTest::newRow("time") << false;
    }
    void changingAChoiceUpdatesItsExampleAndSaves()
    {
        QFETCH(bool, date);
        SettingsProfile profile;
        QVSystemSettingBaseViewController page;
        page.show();
        QVPopUpButton *popUp = date ? page.dateFormatBtn() : page.timeFormatBtn();
        QLabel *example = date ? page.dateFormatLabel() : page.timeFormatLabel();
        // Index 2 is the third item. Nothing is stored, so the page opens on value 0 and this pick
        // is a real change.
        const QString pattern = popUp->itemText(2);
        const QDateTime before = QDateTime::currentDateTime();
        popUp->setCurrentIndex(2);
        popUp->activated(2); // as the user's pick
        const QDateTime after = QDateTime::currentDateTime();

        QVERIFY2(isExampleOf(example->text(), [&](const QDateTime &d) { return formatDate(d, pattern); }, before,
                             after),
                 qPrintable(example->text()));
        QVERIFY(page.isChanged());
        QVERIFY(page.saveConfig());
        // Saving makes the new choice the stored one, so the page no longer differs from it.
        QVERIFY(!page.isChanged());
        const QSettings settings;
        QCOMPARE(settings.value(date ? u"dateFormat"_s : u"timeFormat"_s).toInt(), popUp->itemData(2).toInt());
        // The setting that was not touched must still read 0; toInt() gives that both for a
        // missing key and for a stored 0.
        QCOMPARE(settings.value(date ? u"timeFormat"_s : u"dateFormat"_s).toInt(), 0);
        if (date)
            QCOMPARE(userDatePattern(), pattern); // dates shown from now on use it
    }

    void unwritableSettingsRefuseTheSave()
    {
        SettingsProfile profile;
        EventLog log;
        AlertRecorder alerts(log);
        QVSystemSettingBaseViewController page;
        page.show();
        // Set without activated(), so no example is refreshed, but it still counts as a change, as
        // the last check shows.
        page.dateFormatBtn()->setCurrentIndex(1);

        // The settings file's folder is a plain file: nothing can be written under it.
        QTemporaryDir blocked;
        QFile plain(blocked.filePath(u"settings"_s));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // A new path holds only for QSettings objects made after this call. The page has therefore
        // loaded from the working folder, and the save is the first to meet the blocked one.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, plain.fileName());

        QVERIFY(!page.saveConfig());
        QCOMPARE(log.events.size(), 1);
        QVERIFY2(log.events.first().startsWith(u"alert:无法保存设置:"_s), qPrintable(log.events.first()));
        // The message has to name the path, so that the user can see which place refused the
        // write.
        QVERIFY(log.events.first().contains(plain.fileName()));
        QVERIFY(page.isChanged()); // not taken as stored
    }
};

CORVANE_TEST_MAIN(tst_GeneralPreferences)
#include "tst_generalpreferences.moc"
