/*
 * Checks how a tree of Qt widgets holding Chinese source texts is turned into English, and which
 * parts keep their text. Many tests build a Page, run localizedSubView over its root with a walk
 * kind and a string manager, then read the widgets back. The walk kind matters: ViewController
 * passes over tagged and disabled widgets, Window translates those too. Later tests go through
 * page, window and alert helpers, which are given no manager, so a ScopedInterfaceLanguage has to
 * be alive first. The texts expected to stay unchanged have table entries as well, so an unchanged
 * text means the walk left it alone, not that a translation was lacking.
 */
#include "toolkit/LocalizedSubView.h"
#include "toolkit/PZButton.h"
#include "toolkit/ViewTag.h"
#include "toolkit/QVBaseViewController.h"
#include "toolkit/QVBaseWindowController.h"
#include "toolkit/ViewControllerAlert.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "support/InterfaceLanguage.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Keyed by the Chinese source text. The English values are not keys themselves, so text that is
// already translated finds no entry on a later walk.
StringsTable englishTable()
{
    return {
        {u"保存"_s, u"Save"_s},     {u"取消"_s, u"Cancel"_s}, {u"参数"_s, u"Parameters"_s},
        {u"名称"_s, u"Name"_s},     {u"时间"_s, u"Time"_s},   {u"设备"_s, u"Device"_s},
        {u"记录"_s, u"Records"_s},  {u"选项"_s, u"Option"_s}, {u"单元格"_s, u"Cell"_s},
        {u"提示"_s, u"Hint"_s},     {u"页面"_s, u"Page"_s},   {u"温湿度"_s, u"Temp. & humidity"_s},
    };
}

// A page as the program builds them: root group box (not itself examined) holding the
// kinds of widget that the walk treats differently.
struct Page
{
    // Must stay the first member: the initialisers below run in declaration order and use
    // root.get() as parent. Deleting the root deletes the whole tree, which is why the other
    // members are plain pointers.
    std::unique_ptr<QGroupBox> root = std::make_unique<QGroupBox>(u"参数"_s);
    QLineEdit *emptyField = new QLineEdit(root.get());
    QPushButton *taggedButton = new QPushButton(u"取消"_s, root.get());
    QGroupBox *box = new QGroupBox(u"参数"_s, root.get());
    QLabel *boxLabel = new QLabel(u"名称"_s, box);
    QLineEdit *boxField = new QLineEdit(u"设备"_s, box);
    QPushButton *button = new QPushButton(u"保存"_s, root.get());
    // Its parent is the button itself, which shows whether the walk goes below a button.
    QLabel *labelInsideButton = new QLabel(u"名称"_s, button);
    QCheckBox *checkBox = new QCheckBox(u"记录"_s, root.get());
    QWidget *taggedPanel = new QWidget(root.get());
    QLabel *labelInTaggedPanel = new QLabel(u"保存"_s, taggedPanel);
    QTabWidget *tabs = new QTabWidget(root.get());
    // Created without a parent; the constructor hands it to a tab page, and cellWidget to the
    // table, so both end up owned by the tree.
    QLabel *labelOnTab = new QLabel(u"保存"_s);
    QTableWidget *tableWidget = new QTableWidget(1, 2, root.get());
    QLabel *cellWidget = new QLabel(u"保存"_s);
    QTableView *tableView = new QTableView(root.get());
    QStandardItemModel *tableModel = new QStandardItemModel(1, 1, tableView);
    QTreeWidget *tree = new QTreeWidget(root.get());
    QComboBox *popUp = new QComboBox(root.get());
    QComboBox *editableCombo = new QComboBox(root.get());
    QSpinBox *spinBox = new QSpinBox(root.get());
    // A child of the root by ownership, yet a window of its own, so it tests where the walk stops.
    QDialog *childDialog = new QDialog(root.get());
    QLabel *labelInDialog = new QLabel(u"保存"_s, childDialog);

    Page()
    {
        emptyField->setPlaceholderText(u"名称"_s);
        emptyField->setToolTip(u"提示"_s);
        setViewTag(taggedButton, kLocalizationSkipTag);
        setViewTag(taggedPanel, kLocalizationSkipTag);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->addWidget(boxLabel);
        boxLayout->addWidget(boxField);

        // The layout has to be installed on the page before labelOnTab is added, because that is
        // what makes the label a child of the page. addTab then takes the page over.
        auto *page = new QWidget;
        new QVBoxLayout(page);
        page->layout()->addWidget(labelOnTab);
        tabs->addTab(page, u"设备"_s);
        tabs->addTab(new QWidget, u"记录"_s);

        tableWidget->setHorizontalHeaderLabels({u"名称"_s, u"时间"_s});
        // Cell and row texts are translatable words on purpose: only then does a test on them
        // prove that table contents are spared.
        tableWidget->setItem(0, 0, new QTableWidgetItem(u"保存"_s));
        tableWidget->setCellWidget(0, 1, cellWidget);
        tableModel->setHorizontalHeaderLabels({u"时间"_s});
        tableModel->setItem(0, 0, new QStandardItem(u"单元格"_s));
        tableView->setModel(tableModel);
        tree->setHeaderLabels({u"名称"_s, u"设备"_s});
        tree->addTopLevelItem(new QTreeWidgetItem(QStringList{u"记录"_s}));

        popUp->addItems({u"选项"_s, u"保存"_s});
        // Has to come before setEditText, which does nothing on a combo box that is not editable.
        // This box has no items, so its text lives in the edit line alone.
        editableCombo->setEditable(true);
        editableCombo->setEditText(u"保存"_s);
        spinBox->setSuffix(u"时间"_s);
        spinBox->setSpecialValueText(u"页面"_s);
    }
};

} // namespace

// Qt Test runs the private slots as separate tests. Each builds its own widgets, since a walk
// rewrites texts in place; only the english manager is shared.
class TestLocalizedSubView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void textFieldsAndButtons();
    void skipMarkerLeavesWholeSubtree();
    void boxesAndTabsAreTranslatedAndEntered();
    void tablesTranslateHeadersOnly();
    void comboBoxes();
    void leavesRootWindowsAndEditorsAlone();
    void simplifiedChineseChangesNothing();
    void viewTagDefaultsToZero();
    void disabledButtonsOnPagesStayGrey();
    void windowWalkTranslatesEverything();
    void plainWalkLeavesTabPagesOfATabWidget();
    void pageTranslatesOnEveryAppearance();
    void windowTranslatesOnceWhenBuilt();
    void plainControllerInChineseSetsOnlyTheWindowTitle();
    void ampersandStaysInTitles();

private:
    // Handed to localizedSubView explicitly, so the direct walks do not depend on the interface
    // language in force.
    LocalizedStringManager english{QStringList{u"en-GB"_s}, englishTable()};
};

void TestLocalizedSubView::textFieldsAndButtons()
{
    Page p;
    localizedSubView(p.root.get(), LocalizationWalk::ViewController, english);

    QVERIFY(p.emptyField->text().isEmpty());
    // The placeholder and the tooltip both have translations, but the walk leaves them as they are
    // on a field without text.
    QCOMPARE(p.emptyField->placeholderText(), u"名称"_s);
    QCOMPARE(p.emptyField->toolTip(), u"提示"_s);
    QCOMPARE(p.button->text(), u"Save"_s);
    QCOMPARE(p.checkBox->text(), u"Records"_s);
    // A button is a leaf: what it holds is not visited.
    QCOMPARE(p.labelInsideButton->text(), u"名称"_s);
}

void TestLocalizedSubView::skipMarkerLeavesWholeSubtree()
{
    Page p;
    localizedSubView(p.root.get(), LocalizationWalk::ViewController, english);
    QCOMPARE(p.taggedButton->text(), u"取消"_s);
    // The label carries no tag of its own; it is spared because its parent panel does.
    QCOMPARE(p.labelInTaggedPanel->text(), u"保存"_s);
}

void TestLocalizedSubView::boxesAndTabsAreTranslatedAndEntered()
{
    Page p;
    localizedSubView(p.root.get(), LocalizationWalk::ViewController, english);
    QCOMPARE(p.box->title(), u"Parameters"_s);
    QCOMPARE(p.boxLabel->text(), u"Name"_s);
    // Unlike the empty field, a line edit that holds text has that text looked up and replaced.
    QCOMPARE(p.boxField->text(), u"Device"_s);
    QCOMPARE(p.tabs->tabText(0), u"Device"_s);
    QCOMPARE(p.tabs->tabText(1), u"Records"_s);
    QCOMPARE(p.labelOnTab->text(), u"Save"_s);
}

void TestLocalizedSubView::tablesTranslateHeadersOnly()
{
    Page p;
    localizedSubView(p.root.get(), LocalizationWalk::ViewController, english);

    QCOMPARE(p.tableWidget->horizontalHeaderItem(0)->text(), u"Name"_s);
    QCOMPARE(p.tableWidget->horizontalHeaderItem(1)->text(), u"Time"_s);
    QCOMPARE(p.tableWidget->item(0, 0)->text(), u"保存"_s);
    // A label is translated elsewhere, but not when it sits in a table cell.
    QCOMPARE(p.cellWidget->text(), u"保存"_s);

    // Read from the model rather than the view: the translated header is written into the model
    // the view shows.
    QCOMPARE(p.tableModel->headerData(0, Qt::Horizontal).toString(), u"Time"_s);
    QCOMPARE(p.tableModel->item(0, 0)->text(), u"单元格"_s);

    QCOMPARE(p.tree->headerItem()->text(0), u"Name"_s);
    QCOMPARE(p.tree->headerItem()->text(1), u"Device"_s);
    QCOMPARE(p.tree->topLevelItem(0)->text(0), u"记录"_s);
}

void TestLocalizedSubView::comboBoxes()
{
    Page p;
    localizedSubView(p.root.get(), LocalizationWalk::ViewController, english);
    // Every item of a pop-up is translated in place, the open list's as well as the one
    // on its face; no item is added.
    QCOMPARE(p.popUp->count(), 2);
    QCOMPARE(p.popUp->itemText(0), u"Option"_s);
    QCOMPARE(p.popUp->itemText(1), u"Save"_s);
    // With no items to translate, this can only come from the edit line.
    QCOMPARE(p.editableCombo->currentText(), u"Save"_s);
}

void TestLocalizedSubView::leavesRootWindowsAndEditorsAlone()
{
    Page p;
    localizedSubView(p.root.get(), LocalizationWalk::ViewController, english);
    // The root and the inner box have the same title, and only the inner one becomes "Parameters":
    // the walk starts below the widget it is given.
    QCOMPARE(p.root->title(), u"参数"_s);
    QCOMPARE(p.labelInDialog->text(), u"保存"_s);
    QCOMPARE(p.spinBox->suffix(), u"时间"_s);
    QCOMPARE(p.spinBox->specialValueText(), u"页面"_s);

    localizedSubView(nullptr, LocalizationWalk::ViewController, english); // tolerated
}

void TestLocalizedSubView::simplifiedChineseChangesNothing()
{
    // Uses the same filled table as the English manager, so the language list alone decides that
    // nothing is replaced.
    const LocalizedStringManager chinese(QStringList{u"zh-Hans-CN"_s}, englishTable());
    Page p;
    localizedSubView(p.root.get(), LocalizationWalk::ViewController, chinese);
    QCOMPARE(p.button->text(), u"保存"_s);
    QCOMPARE(p.box->title(), u"参数"_s);
    QCOMPARE(p.tabs->tabText(0), u"设备"_s);
    QCOMPARE(p.tableWidget->horizontalHeaderItem(0)->text(), u"名称"_s);
}

void TestLocalizedSubView::viewTagDefaultsToZero()
{
    QWidget widget;
    QCOMPARE(viewTag(&widget), 0);
    setViewTag(&widget, kLocalizationSkipTag);
    // The tag is kept as a Qt property named "tag", and the marker's value is fixed here at 10086.
    // An untagged widget and a null pointer both read as 0.
    QCOMPARE(widget.property("tag").toInt(), 10086);
    QCOMPARE(viewTag(nullptr), 0);
}

namespace {

// Counts the two hooks after passing each to the base class, so a test can tell the single load
// from the repeated appearances.
class CountingPage : public QVBaseViewController
{
public:
    int loads = 0;
    int appearances = 0;

protected:
    void viewDidLoad() override
    {
        QVBaseViewController::viewDidLoad();
        ++loads;
    }
    void viewWillAppear() override
    {
        QVBaseViewController::viewWillAppear();
        ++appearances;
    }
};

} // namespace

void TestLocalizedSubView::disabledButtonsOnPagesStayGrey()
{
    QWidget page;
    auto *button = new QPushButton(u"保存"_s, &page);
    button->setEnabled(false);
    auto *popUp = new QComboBox(&page);
    popUp->addItem(u"选项"_s);
    popUp->setEnabled(false);
    localizedSubView(&page, LocalizationWalk::ViewController, english);
    QCOMPARE(button->text(), u"保存"_s);
    // Besides keeping its Chinese text, a disabled button gets a grey text colour for its disabled
    // state.
    QCOMPARE(button->palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(170, 170, 170));
    QCOMPARE(popUp->itemText(0), u"选项"_s);

    // The earlier walk left the source text in place, so once the widgets are enabled another walk
    // can still find it in the table.
    button->setEnabled(true);
    popUp->setEnabled(true);
    localizedSubView(&page, LocalizationWalk::ViewController, english);
    QCOMPARE(button->text(), u"Save"_s);
    QCOMPARE(popUp->itemText(0), u"Option"_s);
}

void TestLocalizedSubView::windowWalkTranslatesEverything()
{
    Page p;
    auto *disabled = new QPushButton(u"保存"_s, p.root.get());
    disabled->setEnabled(false);
    // Same page, other walk kind: tags and the disabled state no longer protect a widget. Table
    // cells are still left alone.
    localizedSubView(p.root.get(), LocalizationWalk::Window, english);
    QCOMPARE(p.taggedButton->text(), u"Cancel"_s);
    QCOMPARE(p.labelInTaggedPanel->text(), u"Save"_s);
    QCOMPARE(disabled->text(), u"Save"_s);
    QCOMPARE(p.labelOnTab->text(), u"Save"_s);
    QCOMPARE(p.tableWidget->item(0, 0)->text(), u"保存"_s);
}

void TestLocalizedSubView::plainWalkLeavesTabPagesOfATabWidget()
{
    // Here the root is itself a tab widget and the inner one is its page. The inner tab's title is
    // translated, but the label serving as that tab's page is not.
    QTabWidget root;
    auto *inner = new QTabWidget;
    auto *labelInInner = new QLabel(u"保存"_s);
    inner->addTab(labelInInner, u"设备"_s);
    root.addTab(inner, u"记录"_s);
    localizedSubView(&root, LocalizationWalk::Plain, english);
    QCOMPARE(inner->tabText(0), u"Device"_s);
    QCOMPARE(labelInInner->text(), u"保存"_s);

    // With an ordinary widget as root, the same Plain walk does enter the tab's page.
    QWidget plain;
    auto *tabs = new QTabWidget(&plain);
    auto *labelOnTab = new QLabel(u"保存"_s);
    tabs->addTab(labelOnTab, u"设备"_s);
    localizedSubView(&plain, LocalizationWalk::Plain, english);
    QCOMPARE(labelOnTab->text(), u"Save"_s);
}

void TestLocalizedSubView::pageTranslatesOnEveryAppearance()
{
    // Needs a name: an unnamed temporary would be gone before the page is shown.
    const ScopedInterfaceLanguage language(englishTable());
    CountingPage page;
    page.setTitle(u"设备"_s);
    auto *label = new QLabel(u"名称"_s, &page);
    auto *tagged = new QLabel(u"名称"_s, &page);
    setViewTag(tagged, kLocalizationSkipTag);
    auto *button = new QPushButton(u"保存"_s, &page);
    button->setEnabled(false);
    QVERIFY(!page.isDidLoad());

    // The first show loads the page and then translates it, following the ViewController rules:
    // the tagged label and the disabled button keep their text.
    page.show();
    QCOMPARE(page.loads, 1);
    QCOMPARE(page.appearances, 1);
    QVERIFY(page.isDidLoad());
    QCOMPARE(page.title(), u"Device"_s);
    QCOMPARE(label->text(), u"Name"_s);
    QCOMPARE(tagged->text(), u"名称"_s);
    QCOMPARE(button->text(), u"保存"_s);

    // Showing the page again runs the walk but not the load: loads stays 1 while appearances goes
    // to 2, and the button, now enabled, catches up.
    button->setEnabled(true);
    page.hide();
    page.show();
    QCOMPARE(page.loads, 1);
    QCOMPARE(page.appearances, 2);
    QCOMPARE(button->text(), u"Save"_s);
    QCOMPARE(label->text(), u"Name"_s);

    CountingPage untitled;
    untitled.show();
    // A page that was never given a title keeps a null string, not merely an empty one.
    QVERIFY(untitled.title().isNull());
}

void TestLocalizedSubView::windowTranslatesOnceWhenBuilt()
{
    const ScopedInterfaceLanguage language(englishTable());
    QVBaseWindowController window;
    window.setWindowTitle(u"提示"_s);
    auto *tagged = new QLabel(u"名称"_s, &window);
    setViewTag(tagged, kLocalizationSkipTag);
    auto *button = new QPushButton(u"保存"_s, &window);
    button->setEnabled(false);
    QVERIFY(!window.isWindowLoaded());
    // Loading, not showing, triggers the translation, and it reaches the tagged label and the
    // disabled button as the Window walk does.
    window.loadWindowIfNeeded();
    QCOMPARE(window.windowTitle(), u"Hint"_s);
    QCOMPARE(tagged->text(), u"Name"_s);
    QCOMPARE(button->text(), u"Save"_s);

    // Added after loading, so it keeps its Chinese text even when the window is shown: widgets
    // must exist before the load to be translated.
    auto *later = new QLabel(u"名称"_s, &window);
    window.show();
    QCOMPARE(later->text(), u"名称"_s);
    window.windowModelClose();
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), 0);
}

void TestLocalizedSubView::plainControllerInChineseSetsOnlyTheWindowTitle()
{
    QWidget controller;
    auto *label = new QLabel(u"名称"_s, &controller);
    // No ScopedInterfaceLanguage is alive yet, so the title is set as given and the label is not
    // touched.
    ViewControllerAlert::localized(&controller, u"设备"_s);
    QCOMPARE(controller.windowTitle(), u"设备"_s);
    QCOMPARE(label->text(), u"名称"_s);
    {
        const ScopedInterfaceLanguage language(englishTable());
        ViewControllerAlert::localized(&controller, u"设备"_s);
        QCOMPARE(controller.windowTitle(), u"Device"_s);
        QCOMPARE(label->text(), u"Name"_s);
        // A controller inside another window leaves that window's title alone.
        QWidget child(&controller);
        // Had the child's title reached the window, it would now read "Records" instead of
        // "Device".
        ViewControllerAlert::localized(&child, u"记录"_s);
        QCOMPARE(controller.windowTitle(), u"Device"_s);
    }
}

void TestLocalizedSubView::ampersandStaysInTitles()
{
    // A translation holding "&" must show it, not underline the next letter.
    QWidget root;
    auto *radio = new QRadioButton(u"温湿度"_s, &root);
    auto *box = new QGroupBox(u"温湿度"_s, &root);
    auto *tabs = new QTabWidget(&root);
    tabs->addTab(new QWidget, u"温湿度"_s);
    auto *kitButton = new PZButton(u"温湿度"_s, &root);
    localizedSubView(&root, LocalizationWalk::ViewController, english);

    // Asks for the name as assistive tools get it, which is the title without mnemonic markup,
    // rather than the raw button text.
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(radio);
    QVERIFY(shown);
    QCOMPARE(shown->text(QAccessible::Name), u"Temp. & humidity"_s);
    // Qt derives a button's shortcut from a "&" in its text, so an empty shortcut shows that no
    // letter was taken as a mnemonic.
    QVERIFY(radio->shortcut().isEmpty());
    // Group boxes and tabs return their raw text, where "&&" stands for one visible "&".
    QCOMPARE(box->title(), u"Temp. && humidity"_s);
    QCOMPARE(tabs->tabText(0), u"Temp. && humidity"_s);
    // The kit's button draws its title itself, "&" and all.
    QCOMPARE(kitButton->text(), u"Temp. & humidity"_s);

    // A second walk finds nothing more to translate.
    localizedSubView(&root, LocalizationWalk::ViewController, english);
    // Pages are walked at each appearance, so repeating the walk must not alter the "&" a second
    // time.
    QCOMPARE(shown->text(QAccessible::Name), u"Temp. & humidity"_s);
}

CORVANE_TEST_MAIN(TestLocalizedSubView)
#include "tst_localizedsubview.moc"
