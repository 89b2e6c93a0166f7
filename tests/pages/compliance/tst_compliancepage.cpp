#include "foundation/AuditCodes.h"
#include "foundation/ComplianceMode.h"
#include "foundation/Constants.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/QVUserManager.h"
#include "frame/operator/QVCenterContainerViewController.h"
#include "pages/compliance/ComplianceTabGate.h"
#include "pages/compliance/QVCFRViewController.h"
#include "pages/compliance/tabs/QVCFREnterViewController.h"
#include "pages/compliance/tabs/QVUserInfoViewController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/PZTabView.h"
#include "toolkit/QVTabViewController.h"
#include "toolkit/QVTableView.h"
#include "toolkit/QVTextField.h"
#include "support/InterfaceLanguage.h"
#include "support/LayoutFit.h"
#include "support/StoreTestProfile.h"
#include "support/DesktopFont.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include "support/ComplianceTestSupport.h"
#include "support/SuiteMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace {

std::optional<SystemUser> userOf(int type, int authority)
{
    if (type < 0)
        return std::nullopt;
    SystemUser user;
    user.username = u"someone1"_s;
    user.type = qint16(type);
    user.authority = qint16(authority);
    return user;
}

class CountingRelauncher : public Relauncher
{
public:
    explicit CountingRelauncher(int *count)
        : m_count(count)
    {
    }
    bool relaunch() override
    {
        ++*m_count;
        // Everything must be on disk by now.
        return ComplianceMode::isRecordedInStore();
    }

private:
    int *m_count;
};

} // namespace

class TestCompliancePage : public QObject
{
    Q_OBJECT

public:
    // The layouts are measured in the face of a desktop in English; a second run measures
    // them in a Chinese desktop's (tests.cmake).
    static void initMain() { TestSupport::pinDesktopFont(); }

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    void cleanup() { Constants::getInstance()->setCurrentUser(std::nullopt); }

    // Which tabs open, per user: "o" opens, "x" is refused (0..6 left to right).
    void gate_data()
    {
        QTest::addColumn<bool>("modeOn");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("authority");
        QTest::addColumn<QString>("opens");
        QTest::newRow("mode off") << false << -1 << 0 << u"xxxxxxx"_s;
        QTest::newRow("administrator") << true << 0 << 0 << u"ooooooo"_s;
        QTest::newRow("ordinary, all rights") << true << 1 << 31 << u"ooxxxxo"_s;
        QTest::newRow("ordinary, all but the audit trail") << true << 1 << 15 << u"ooxxxxx"_s;
        QTest::newRow("ordinary, audit trail only") << true << 1 << 16 << u"ooxxxxo"_s;
        QTest::newRow("mode on, nobody logged in") << true << -1 << 0 << u"ooxxxxx"_s;
    }
    void gate()
    {
        QFETCH(bool, modeOn);
        QFETCH(int, type);
        QFETCH(int, authority);
        QFETCH(QString, opens);
        QString got;
        for (int index = 0; index < ComplianceTabGate::TabCount; ++index)
            got += ComplianceTabGate::refusal(index, modeOn, userOf(type, authority)) ? u'x' : u'o';
        QCOMPARE(got, opens);
    }

    void gateMessages()
    {
        const auto message = [](int index) {
            return ComplianceTabGate::refusal(index, true, userOf(1, 15)).message;
        };
        QCOMPARE(message(2), u"用户%@没有修改用户权限"_s);
        QCOMPARE(message(3), u"用户%@没有修改权限"_s);
        QCOMPARE(message(4), u"用户%@没有修改签注权限"_s);
        QCOMPARE(message(5), u"用户%@没有修改安全设置权限"_s);
        QCOMPARE(message(6), u"用户%@没有查看审计追踪权限"_s);
        QVERIFY(ComplianceTabGate::refusal(0, false, std::nullopt).modeOff);
    }

    // Mode off: the enable tab alone, its text shown, the configure button dimmed.
    void modeOff()
    {
        StoreTestProfile profile;
        QVUserManager::shareInstance()->reload();
        QVCFRViewController page;
        page.loadViewIfNeeded();
        QCOMPARE(page.centerContainerVC()->titlesArray().size(), 1);
        QVERIFY(!page.headerTabClick(1));
        auto *enter = qobject_cast<QVEnterRightVC *>(page.rightPanels().at(0));
        enter->loadViewIfNeeded();
        QCOMPARE(enter->configFDAButton()->customState(), QVCustomButton::kInactive);
        QVERIFY(enter->fdaEnableSwitch()->isEnabled());
        auto *text = qobject_cast<QVCFREnterViewController *>(page.centerTabs().at(0));
        text->loadViewIfNeeded();
        QVERIFY(text->textView()->toPlainText().contains(u"合规模式"_s));
    }

    // The explanation of the mode in every interface language, chosen as the strings tables
    // are: Spanish for both Spanish types, Brazil's Portuguese for both Portuguese types,
    // English for the rest; never the English text in a Spanish or Portuguese interface.
    void explanationInEveryLanguage_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<qint32>("type");
        QTest::addColumn<QString>("opening");
        QTest::newRow("simplified Chinese") << true << LocalizedStringManager::TypeChinese << u"合规模式"_s;
        QTest::newRow("English") << false << LocalizedStringManager::TypeEnglish << u"Compliance mode"_s;
        QTest::newRow("French (no table)") << false << LocalizedStringManager::TypeChinese << u"Compliance mode"_s;
        QTest::newRow("Spanish") << false << LocalizedStringManager::TypeSpanish << u"Modo de cumplimiento"_s;
        QTest::newRow("Spanish, Latin America") << false << LocalizedStringManager::TypeSpanishLatinAmerica
                                                << u"Modo de cumplimiento"_s;
        QTest::newRow("Portuguese, Brazil") << false << LocalizedStringManager::TypePortugueseBrazil
                                            << u"Modo de conformidade"_s;
        QTest::newRow("Portuguese, Portugal") << false << LocalizedStringManager::TypePortuguesePortugal
                                              << u"Modo de conformidade"_s;
    }
    void explanationInEveryLanguage()
    {
        QFETCH(bool, chinese);
        QFETCH(qint32, type);
        QFETCH(QString, opening);
        const QString text = QVCFREnterViewController::enableText(chinese, type);
        QVERIFY2(text.startsWith(opening), qPrintable(text.left(40)));
        const QString english = QVCFREnterViewController::enableText(false, LocalizedStringManager::TypeEnglish);
        if (!opening.startsWith(u"Compliance"_s) && !chinese) {
            QVERIFY(text != english);
            // As many points as the English text, and the closing note.
            QCOMPARE(text.count(u'\n'), english.count(u'\n'));
        }
        // The page shows it in the interface's language.
        StoreTestProfile profile;
        QVUserManager::shareInstance()->reload();
        std::optional<ScopedInterfaceLanguage> interface;
        if (!chinese)
            interface.emplace(StringsTable{}, type);
        QVCFREnterViewController page;
        page.loadViewIfNeeded();
        QVERIFY2(page.textView()->toPlainText().startsWith(opening), qPrintable(page.textView()->toPlainText().left(40)));
    }

    // Mode on with an administrator: seven tabs; the configure button opens my information
    // with its panel, which shows the logged-in user.
    void modeOnAdministrator()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        QVUserManager::shareInstance()->reload();
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        QVCFRViewController page;
        page.resize(1200, 700);
        page.show();
        QCoreApplication::processEvents(); // the columns show once the loop turns
        QCOMPARE(page.centerContainerVC()->titlesArray().size(), 7);
        auto *enter = qobject_cast<QVEnterRightVC *>(page.rightPanels().at(0));
        enter->loadViewIfNeeded();
        QVERIFY(enter->fdaEnableSwitch()->isChecked() && !enter->fdaEnableSwitch()->isEnabled());
        enter->configFDAButton()->click();
        QCOMPARE(page.centerContainerVC()->currentSelect(), 1);
        QCOMPARE(page.rightTabVC()->selectedTabViewItemIndex(), 1);
        auto *info = qobject_cast<QVUserInfoViewController *>(page.centerTabs().at(1));
        QCOMPARE(info->username()->text(), u"admin001"_s);
        QCOMPARE(info->name()->text(), u"Ada"_s);
        QVERIFY(!info->time()->text().isEmpty());
        for (int index = 2; index < 7; ++index)
            QVERIFY(page.headerTabClick(index));
    }

    void everyTitleAndCellShowsWhole_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QSize>("size");
        // The page in a 1024 x 768 window, and at scale 2 on 1920 x 1080.
        for (const QString &locale : {u"zh"_s, u"en-US"_s, u"es-ES"_s, u"pt-BR"_s}) {
            QTest::addRow("%s, 1024x768", qPrintable(locale)) << locale << QSize(1024, 620);
            QTest::addRow("%s, scale 2", qPrintable(locale)) << locale << QSize(960, 460);
        }
        // Lower still (scale 2 on a screen of 768 points): the tabs scroll rather than squeeze.
        QTest::addRow("es-ES, low") << u"es-ES"_s << QSize(960, 400);
    }

    // Mode on, an administrator logged in, in every language and on a small screen: the tab
    // strip shows every title whole inside the column; every tab and its panel show their
    // captions, buttons and fields whole, none over another; and the tables show each column
    // title and each cell whole (the user types, long audit details).
    void everyTitleAndCellShowsWhole()
    {
        QFETCH(QString, locale);
        QFETCH(QSize, size);
        std::optional<ScopedInterfaceLanguage> language;
        useInterfaceLanguage(language, locale);
        StoreTestProfile profile;
        storeComplianceUsers();
        QVUserManager::shareInstance()->reload();
        Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
        Constants::addLog(AuditOperation::ChangeSecurityPolicy, AuditCategory::Administration,
                          localizedFormat(u"保存成功:登录尝试次数%@,状态保护时间%@分钟,密码过期时间%@天"_s,
                                          {u"5"_s, u"30"_s, u"90"_s}));
        Constants::addLog(AuditOperation::ChangePassword, AuditCategory::Administration,
                          localizedFormat(u"用户%@修改密码成功"_s, {u"operator1"_s}));
        LayoutFit::FixedFrame window(size);
        QVCFRViewController &page = *window.hold(new QVCFRViewController);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::kPatienceMs));
        QApplication::processEvents();

        PZTabView *strip = page.centerContainerVC()->pzTabView();
        QCOMPARE(strip->buttons().size(), 7);
        QStringList faults = LayoutFit::faults(strip);
        for (const PZButton *tab : strip->buttons()) {
            if (!LayoutFit::within(tab, page.centerContainerVC()))
                faults << u"tab \"%1\" outside the column"_s.arg(tab->text());
        }

        for (int index = 0; index < page.centerTabs().size(); ++index) {
            page.selectTab(index);
            QApplication::processEvents();
            QWidget *tab = page.centerTabs().at(index);
            faults << LayoutFit::faults(tab);
            faults << LayoutFit::faults(page.rightPanels().at(index));
            if (index == ComplianceTabGate::SecurityPolicy) {
                // Each choice with its caption in sight.
                QStringList shown;
                for (const QLabel *label : tab->findChildren<QLabel *>()) {
                    if (label->isVisible())
                        shown << label->text();
                }
                for (const QString &caption : {u"登录尝试次数"_s, u"状态保护时间(分钟)"_s, u"密码过期时间(天)"_s}) {
                    if (!shown.contains(localizedString(caption)))
                        faults << u"caption \"%1\" not shown"_s.arg(localizedString(caption));
                }
            }
            for (const QVTableView *table : page.centerTabs().at(index)->findChildren<QVTableView *>()) {
                if (!table->isVisible())
                    continue;
                faults << LayoutFit::tableFaults(*table);
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_s)));
    }

    // A refused tab leaves the shown tab and panel in place.
    void refusedTabStays()
    {
        StoreTestProfile profile;
        storeComplianceUsers();
        QVUserManager::shareInstance()->reload();
        Constants::getInstance()->setCurrentUser(storedUser(u"operator1"_s));
        QVCFRViewController page;
        page.show();
        ModalScript script;
        page.selectTab(2);
        QCOMPARE(script.alerts, QStringList{u"用户operator1没有修改用户权限"_s});
        QCOMPARE(page.centerContainerVC()->currentSelect(), 0);
        QCOMPARE(page.rightTabVC()->selectedTabViewItemIndex(), 0);
    }

    // Enabling: asked once, then the switch, the three meanings in the interface language,
    // the audit entry, and the relaunch with everything stored; cancelling changes nothing.
    void enabling()
    {
        StoreTestProfile profile;
        QVUserManager::shareInstance()->reload();
        int relaunches = 0;
        QVUserManager::shareInstance()->setRelauncher(std::make_unique<CountingRelauncher>(&relaunches));
        const ScopedInterfaceLanguage english(
            LocalizedStringManager({u"en-US"_s}, u":/translations"_s).strings().value_or(StringsTable{}));
        QVEnterRightVC panel;
        panel.loadViewIfNeeded();
        {
            ModalScript script;
            script.confirmAlerts = false;
            panel.enableFDA();
            QVERIFY(!QVUserManager::shareInstance()->fdaEnable());
            QCOMPARE(LocalStore::shared().count<SignLabel>().value, 0);
        }
        ModalScript script;
        panel.enableFDA();
        QVERIFY(!panel.fdaEnableSwitch()->isChecked());
        QCOMPARE(script.alerts,
                 (QStringList{u"Once enabled, the compliance mode cannot be switched off. Enable it now?"_s,
                              u"The compliance mode is enabled. The program restarts now to put it into effect"_s}));
        QVERIFY(ComplianceMode::isOn());
        QCOMPARE(relaunches, 1);
        QStringList meanings;
        for (const SignLabel &label : LocalStore::shared().findAll<SignLabel>().value) {
            meanings << label.label;
            QCOMPARE(label.labelid.size(), 36);
        }
        QCOMPARE(meanings, (QStringList{u"Review"_s, u"Approve"_s, u"Invalid"_s}));
        QCOMPARE(auditTrail(), QStringList{u"System | 1 | Enable the compliance mode"_s});
        QVUserManager::shareInstance()->setRelauncher(std::make_unique<ProcessRelauncher>());
    }

    // An ordinary user cannot enable anything (reachable only through a stale page).
    void ordinaryUserCannotEnable()
    {
        StoreTestProfile profile;
        QVUserManager::shareInstance()->reload();
        Constants::getInstance()->setCurrentUser(userOf(1, 31));
        QVEnterRightVC panel;
        panel.loadViewIfNeeded();
        ModalScript script;
        panel.enableFDA();
        QCOMPARE(script.alerts, QStringList{u"您没有配置FDA的权限,请与本系统的管理员联系"_s});
        QVERIFY(!ComplianceMode::isOn());
    }
};

CORVANE_TEST_MAIN(TestCompliancePage)
#include "tst_compliancepage.moc"
