// Every text the English interface shows in a pop-up is English: the whole window is walked
// page by page and tab by tab, as the translation coverage test walks the strings tables.

#include "app/mainwindow/QVMainViewController.h"
#include "app/mainwindow/QVOperatorContainerViewController.h"
#include "app/toolbar/QVTopContainerViewController.h"
#include "toolkit/PZButton.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/QVUserManager.h"
#include "pages/settings/QVSystemSettingViewController.h"
#include "support/InterfaceLanguage.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

StringsTable englishTable()
{
    return LocalizedStringManager({u"en-US"_s}, u":/translations"_s).strings().value_or(StringsTable{});
}

// What the open list shows for an item: the text its delegate draws.
QString shownItemText(const QComboBox &popUp, int row)
{
    const QModelIndex index = popUp.model()->index(row, popUp.modelColumn(), popUp.rootModelIndex());
    const QVariant value = index.data(Qt::DisplayRole);
    if (auto *delegate = qobject_cast<QStyledItemDelegate *>(popUp.itemDelegate()))
        return delegate->displayText(value, popUp.locale());
    return value.toString();
}

// "<pop-up>: <item>" for every item showing Chinese.
QStringList untranslatedItems(QWidget &root, const QString &where)
{
    static const QRegularExpression han(u"\\p{Han}"_s);
    QStringList found;
    for (QComboBox *popUp : root.findChildren<QComboBox *>()) {
        for (int row = 0; row < popUp->count(); ++row) {
            const QString shown = shownItemText(*popUp, row);
            if (han.match(shown).hasMatch())
                found.append(u"%1 %2: %3"_s.arg(where, popUp->objectName(), shown));
        }
    }
    return found;
}

} // namespace

class TestInterfaceTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void everyPopUpItemIsEnglish()
    {
        StoreTestProfile profile;
        const StringsTable table = englishTable();
        QVERIFY(!table.isEmpty());
        ScopedInterfaceLanguage english(table);
        // The default server list names its servers in Chinese.
        QVERIFY(!QVUserManager::shareInstance()->cloudSetupArray().isEmpty());

        QVMainViewController main;
        main.resize(1450, 1000);
        main.show();
        main.deviceStatusChanged(std::make_shared<UsbDevice>());
        QCoreApplication::processEvents();

        QStringList untranslated;
        int popUps = 0;
        for (const qint64 tag : {QVTopContainerViewController::TagInfo, QVTopContainerViewController::TagSetting,
                                 QVTopContainerViewController::TagHistory,
                                 QVTopContainerViewController::TagCompliance,
                                 QVTopContainerViewController::TagSystem}) {
            QTest::mouseClick(main.topContainerVC()->buttonWithTag(tag), Qt::LeftButton);
            QCoreApplication::processEvents();
            untranslated += untranslatedItems(main, u"page %1"_s.arg(tag));
        }
        QVSystemSettingViewController *preferences = main.operatorContainerVC()->systemSettingVC();
        for (int tab = 0; tab < preferences->tabViewControllers().size(); ++tab) {
            // Some tabs fill their pop-ups only when they show.
            preferences->selectTab(tab);
            QCoreApplication::processEvents();
            untranslated += untranslatedItems(main, u"preferences tab %1"_s.arg(tab));
            popUps += int(preferences->tabViewControllers().at(tab)->findChildren<QComboBox *>().size());
        }
        QVERIFY(popUps > 0);
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(u'\n')));
    }
};

CORVANE_TEST_MAIN(TestInterfaceTranslation)
#include "tst_interfacetranslation.moc"
