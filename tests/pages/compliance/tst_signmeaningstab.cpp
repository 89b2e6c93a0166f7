/*
 * Drives the sign-meanings tab, its side panel and its dialog against a fresh stored profile, and
 * checks what the user sees, what is stored and what is audited. A test stores users and meanings
 * first and only then builds MeaningsTab, whose view loads at once and reads them. Adding and
 * editing go through a modal dialog, so the script that answers it has to be set before the panel
 * button is clicked. The tests then compare three views of one action: the list on screen, the
 * rows in LocalStore, and the alerts with the audit trail.
 */
#include "foundation/Constants.h"
#include "foundation/i18n/FormatText.h"
#include "frame/compliance/SignMeanings.h"
#include "pages/compliance/tabs/QVAttachRightVC.h"
#include "pages/compliance/tabs/QVCFRAttachViewController.h"
#include "pages/compliance/windows/QVSignLabelWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVTableView.h"
#include "toolkit/QVTextField.h"
#include "support/StoreTestProfile.h"
#include "support/TestSupport.h"

#include "support/ComplianceTestSupport.h"
#include "support/SuiteMain.h"

#include <QListWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The sign-meanings tab with its panel, as the compliance page makes them.
struct MeaningsTab
{
    QVAttachRightVC right;
    QVCFRAttachViewController tab;

    MeaningsTab()
    {
        tab.setRightVC(&right);
        tab.loadViewIfNeeded();
    }

    void selectUser(const QString &username)
    {
        // Cleared first, so a username that is not in the list leaves nobody selected instead of
        // the previous user.
        tab.tableView()->clearSelection();
        for (int row = 0; row < tab.userList().size(); ++row) {
            if (tab.userList().at(row).username == username)
                tab.tableView()->selectRow(row);
        }
    }

    int meaningRow(const QString &label) const
    {
        // The row found in labelList() is used as a row of signTableView(), so the two must keep
        // the same order.
        for (int row = 0; row < tab.labelList().size(); ++row) {
            if (tab.labelList().at(row).label == label)
                return row;
        }
        return -1;
    }

    // Clicks the meaning's check box, as the user does.
    void check(const QString &label, bool on)
    {
        // The label must be listed, since item(-1) is null. Changing the state emits QListWidget's
        // itemChanged, as a click does; setting the state the box already has emits nothing.
        tab.signTableView()->item(meaningRow(label))->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }

    // The meanings shown, a checked one marked with "+".
    QStringList shown() const
    {
        QStringList rows;
        // Read from the list widget rather than from labelList(), so a box that the tab failed to
        // refresh shows up here.
        for (int row = 0; row < tab.signTableView()->count(); ++row) {
            const QListWidgetItem *item = tab.signTableView()->item(row);
            rows.append((item->checkState() == Qt::Checked ? u"+"_s : QString()) + item->text());
        }
        return rows;
    }

    QString editDeleteStates() const
    {
        // Edit comes first, then delete: "22" is both dimmed, as with no meaning selected, and
        // "00" is both usable.
        return u"%1%2"_s.arg(right.editBtn()->customState()).arg(right.delBtn()->customState());
    }
};

// The compliance users, the administrator logged in, and the meanings "审核" and "批准".
void storeMeaningsProfile()
{
    storeComplianceUsers();
    for (const QString &text : {u"审核"_s, u"批准"_s}) {
        SignLabel meaning;
        meaning.label = text;
        meaning.labelid = u"ID-"_s + text;
        QVERIFY(LocalStore::shared().save(meaning));
    }
    // Comes after storeComplianceUsers(), because the session user is read back from the store.
    Constants::getInstance()->setCurrentUser(storedUser(u"admin001"_s));
}

// Runs the meaning dialog with `text` typed and confirmed; the dialog's own alerts land in
// `script`. `left` gets what the field holds afterwards: an added meaning clears it, a refused
// text stays as typed.
void typeMeaning(ModalScript &script, const QString &text, QString *left = nullptr)
{
    // The lambda runs later, when a button opens the dialog, so `text` is copied and `left` must
    // outlive that click. The cast is unchecked: no other kind of window may open while this
    // script is set. A later call replaces the script.
    script.onWindow = [text, left](QVBaseWindowController &window) {
        auto &dialog = static_cast<QVSignLabelWndController &>(window);
        dialog.signLabel()->setText(text);
        dialog.defineButtonClick();
        if (left)
            *left = dialog.signLabel()->text();
    };
}

} // namespace

class TestSignMeaningsTab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    // The session user lives in a singleton and would otherwise carry over from one test to the
    // next.
    void init() { Constants::getInstance()->setCurrentUser(std::nullopt); }

    // A box shows and changes the selected user's assignment; with nobody selected a click
    // is undone and stores nothing.
    void assigning()
    {
        // Declared first and so destroyed last, after the tab that works on its store.
        StoreTestProfile profile;
        storeMeaningsProfile();
        MeaningsTab tab;
        QCOMPARE(tab.shown(), (QStringList{u"审核"_s, u"批准"_s}));
        tab.check(u"批准"_s, true);
        QCOMPARE(tab.shown(), (QStringList{u"审核"_s, u"批准"_s}));
        QVERIFY(LocalStore::shared().findAll<UserSign>().value.isEmpty());

        tab.selectUser(u"operator1"_s);
        tab.check(u"批准"_s, true);
        tab.check(u"审核"_s, true);
        // Checked and then unchecked, so "审核" ends unassigned but leaves two audit entries.
        tab.check(u"审核"_s, false);
        QCOMPARE(tab.shown(), (QStringList{u"审核"_s, u"+批准"_s}));
        tab.selectUser(u"admin001"_s);
        QCOMPARE(tab.shown(), (QStringList{u"审核"_s, u"批准"_s}));
        tab.selectUser(u"operator1"_s);
        QCOMPARE(tab.shown(), (QStringList{u"审核"_s, u"+批准"_s}));
        QCOMPARE(SignMeanings::assignedTo(u"operator1"_s).value.size(), 1);
        // Oldest first, one entry per click made with a user selected: "批准" on, "审核" on, "审核" off.
        // Assigning and withdrawing are worded alike, and the undone click at the start left no
        // entry.
        QCOMPARE(auditTrail(), (QStringList{u"admin001 | 11 | 更新用户operator1签注:批准成功"_s,
                                            u"admin001 | 11 | 更新用户operator1签注:审核成功"_s,
                                            u"admin001 | 11 | 更新用户operator1签注:审核成功"_s}));
    }

    // The dialog's checks keep it open with the message; a passing text is trimmed, stored,
    // listed and announced.
    void addingThroughTheDialog_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // An empty audit text also marks the row as refused; the test derives the field's content
        // and the list size from it.
        QTest::addColumn<QString>("audit");
        QTest::newRow("empty") << u"   "_s << u"请输入签注名称"_s << QString();
        QTest::newRow("21 characters") << QString(21, u'x') << u"签注名称长度不能大于20位"_s << QString();
        QTest::newRow("taken") << u" 批准"_s << u"批准 已经存在"_s << QString();
        // 22 characters are typed and 20 remain after trimming, so the limit of 20 applies to the
        // trimmed text.
        QTest::newRow("20 characters, trimmed")
            << u" "_s + QString(20, u'x') + u" "_s << u"签注添加成功"_s
            << u"admin001 | 9 | 新增签注%1成功"_s.arg(QString(20, u'x'));
        // Letter case is no difference between two meanings a signer picks from.
        QTest::newRow("other case") << u"Approve"_s
                                    << localizedFormat(u"签注名称%1$@与已有的签注%2$@看起来相同"_s, {u"Approve"_s, u"approve"_s})
                                    << QString();
        // The fullwidth letters are stored as plain "Review", which is the form the audit entry
        // shows.
        QTest::newRow("fullwidth, taken as it is mapped")
            << u"Ｒｅｖｉｅｗ"_s << u"签注添加成功"_s << u"admin001 | 9 | 新增签注Review成功"_s;
    }

    void addingThroughTheDialog()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, audit);
        StoreTestProfile profile;
        storeMeaningsProfile();
        // A third meaning, there for the "other case" row to collide with. It makes the expected
        // list size 3 after a refusal and 4 after an addition.
        SignLabel lowerCase{std::nullopt, u"approve"_s, u"ID-approve"_s};
        QVERIFY(LocalStore::shared().save(lowerCase));
        MeaningsTab tab;
        ModalScript script;
        QString left;
        typeMeaning(script, text, &left);
        tab.right.addBtn()->click();
        QCOMPARE(script.alerts, QStringList{message});
        // A refused text comes back exactly as typed, with its spaces: " 批准" stays " 批准" although
        // the message names "批准".
        QCOMPARE(left, audit.isEmpty() ? text : QString());
        QCOMPARE(tab.tab.labelList().size(), audit.isEmpty() ? 3 : 4);
        QCOMPARE(auditTrail(), audit.isEmpty() ? QStringList{} : QStringList{audit});
    }

    // Editing and deleting act on the selected meaning; a deleted meaning leaves every
    // user's assignments.
    void editingAndDeleting()
    {
        StoreTestProfile profile;
        storeMeaningsProfile();
        // Assigned to two users, so the deletion below has to clear more than the logged-in user's
        // assignment.
        QVERIFY(SignMeanings::setAssigned(u"operator1"_s, {std::nullopt, u"批准"_s, u"ID-批准"_s}, true));
        QVERIFY(SignMeanings::setAssigned(u"admin001"_s, {std::nullopt, u"批准"_s, u"ID-批准"_s}, true));
        MeaningsTab tab;
        QCOMPARE(tab.editDeleteStates(), u"22"_s);
        tab.right.editBtn()->click(); // dimmed: nothing happens
        tab.tab.signTableView()->setCurrentRow(tab.meaningRow(u"批准"_s));
        QCOMPARE(tab.editDeleteStates(), u"00"_s);

        ModalScript script;
        // "审核" belongs to the other meaning, so this edit is refused and the selection stays for
        // the second attempt.
        typeMeaning(script, u"审核"_s);
        tab.right.editBtn()->click();
        typeMeaning(script, u"已批准"_s);
        tab.right.editBtn()->click();
        QCOMPARE(tab.shown(), (QStringList{u"审核"_s, u"已批准"_s}));
        // A successful edit drops the selection, which is why the row is selected again before
        // deleting.
        QCOMPARE(tab.editDeleteStates(), u"22"_s);

        tab.tab.signTableView()->setCurrentRow(tab.meaningRow(u"已批准"_s));
        // The first delete is answered with no and must leave both meanings; the question
        // therefore appears twice in the alerts.
        script.confirmAlerts = false;
        tab.right.delBtn()->click();
        QCOMPARE(tab.tab.labelList().size(), 2);
        script.confirmAlerts = true;
        tab.right.delBtn()->click();
        QCOMPARE(tab.shown(), QStringList{u"审核"_s});
        QVERIFY(LocalStore::shared().findAll<UserSign>().value.isEmpty());
        QCOMPARE(script.alerts, (QStringList{u"审核 已经存在"_s, u"签注修改成功"_s, u"是否要删除签注已批准"_s,
                                             u"是否要删除签注已批准"_s}));
        // mid(2) skips the entries of the two assignments made as setup. The refused edit and the
        // declined delete add none.
        QCOMPARE(auditTrail().mid(2), (QStringList{u"admin001 | 10 | 将签注批准修改为已批准成功"_s,
                                                   u"admin001 | 12 | 删除签注已批准成功"_s}));
    }
};

CORVANE_TEST_MAIN(TestSignMeaningsTab)
#include "tst_signmeaningstab.moc"
