/*
 * Edits the three values of the security policy: login attempts, idle minutes and password expiry
 * in days. Loading the view fills the pop-ups with the choices PasswordPolicy offers and wires the
 * right panel's save button to the page. Each time the page appears, the stored values are
 * selected again. Saving passes the action gate, reads the pop-ups back as numbers and lets
 * PasswordPolicy store them, then reports the outcome.
 */
#include "pages/compliance/tabs/QVCFRSafeViewController.h"

#include "foundation/AuditCodes.h"
#include "foundation/i18n/FormatText.h"
#include "frame/compliance/PasswordPolicy.h"
#include "pages/compliance/ComplianceActionGate.h"
#include "pages/compliance/ComplianceTabGate.h"
#include "pages/compliance/windows/FormRows.h"
#include "toolkit/CaptionedRows.h"
#include "toolkit/FormFields.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVPopUpButton.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPolicyCaptionGap = 14;
constexpr int kPolicyRowGap = 12;
constexpr int kPolicyFieldHeight = 36;
constexpr int kPolicyFieldMinimumWidth = 120;
constexpr int kPolicyFieldWidth = 240;

// Clearing first also drops any extra value policySelect has inserted, so a second fill does not
// double the entries.
void fill(QVPopUpButton *popUp, const QStringList &choices)
{
    popUp->clear();
    popUp->addItems(choices);
}

// A value that only another writer of the setting could have stored is shown as it is, in
// its numeric place, so that saving without a change keeps it.
void policySelect(QVPopUpButton *popUp, int value)
{
    // The exact match keeps 5 from being taken for 15.
    const QString text = QString::number(value);
    int index = popUp->findText(text, Qt::MatchExactly);
    if (index < 0) {
        index = 0;
        // Finds the first choice that is not smaller, which assumes ascending choices. With 3, 5,
        // 10 and a value of 7 it stops at index 2, giving 3, 5, 7, 10; a value of 12 goes to the
        // end. The inserted entry stays in the pop-up until it is filled again.
        while (index < popUp->count() && popUp->itemText(index).toInt() < value)
            ++index;
        popUp->insertItem(index, text);
    }
    popUp->setCurrentIndex(index);
}

// Gives 0 when nothing is selected, and also for a text that is not a number, as toInt() does.
int selectedValue(const QVPopUpButton *popUp)
{
    return popUp->currentIndex() < 0 ? 0 : popUp->currentText().toInt();
}

} // namespace

QVCFRSafeViewController::QVCFRSafeViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
    setTitle(u"安全策略"_s);
    m_loginTimeButton = new QVPopUpButton(this);
    m_statusProtectButton = new QVPopUpButton(this);
    m_overtimeButton = new QVPopUpButton(this);
}

void QVCFRSafeViewController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    // Captions beside their pop-ups where the column has room, above them where a
    // translation is too long for that, wrapping where even the column is too narrow. On a
    // low screen the tab scrolls rather than squeezing the rows over one another.
    QWidget *form = FormFields::makeVerticalScroll(this);
    auto *rows = new CaptionedRows(form, 0, kPolicyCaptionGap, kPolicyRowGap);
    rows->grid()->setContentsMargins(20, 30, 80, 20);
    rows->setCaptionAlignment(Qt::AlignRight);
    for (const auto &[text, popUp] : {std::pair{u"登录尝试次数"_s, m_loginTimeButton},
                                      std::pair{u"状态保护时间(分钟)"_s, m_statusProtectButton},
                                      std::pair{u"密码过期时间(天)"_s, m_overtimeButton}}) {
        QLabel *caption = FormRows::caption(text, form);
        caption->setWordWrap(true);
        // The height is fixed, while the width may vary between 120 and 240 with the room the
        // column has.
        popUp->setFixedHeight(kPolicyFieldHeight);
        popUp->setMinimumWidth(kPolicyFieldMinimumWidth);
        popUp->setMaximumWidth(kPolicyFieldWidth);
        rows->addRow(caption, popUp);
    }
    fill(m_loginTimeButton, PasswordPolicy::attemptChoices());
    fill(m_statusProtectButton, PasswordPolicy::idleChoices());
    fill(m_overtimeButton, PasswordPolicy::expiryChoices());
    // Wired only if the panel was set before loading; a panel set later would keep an unwired save
    // button. The callback checks the page, as the button belongs to another controller.
    if (m_rightVC) {
        QPointer<QVCFRSafeViewController> page(this);
        m_rightVC->saveButton()->setClickCallback([page] {
            if (page)
                page->save();
        });
    }
}

void QVCFRSafeViewController::viewWillAppear()
{
    QVBaseViewController::viewWillAppear();
    showStoredValues();
}

void QVCFRSafeViewController::showStoredValues()
{
    // Reads the policy once, so the three pop-ups show values from the same read.
    const PasswordPolicy::Values values = PasswordPolicy::stored();
    policySelect(m_loginTimeButton, values.attempts);
    policySelect(m_statusProtectButton, values.idleMinutes);
    policySelect(m_overtimeButton, values.expiryDays);
}

void QVCFRSafeViewController::save()
{
    if (!ComplianceActionGate::allows(ComplianceTabGate::SecurityPolicy,
                                      {AuditOperation::ChangeSecurityPolicy, AuditCategory::Administration}))
        return;
    // The values are given by position, so the order of attempts, idle minutes and expiry days has
    // to be kept.
    const PasswordPolicy::Values values{selectedValue(m_loginTimeButton), selectedValue(m_statusProtectButton),
                                        selectedValue(m_overtimeButton)};
    // An empty string means the policy was saved; otherwise it holds the reason. After a failure
    // the pop-ups keep the user's choices for another try.
    const QString problem = PasswordPolicy::save(values);
    if (!problem.isEmpty()) {
        QVAlertWndController::showErrorWithTitle(
            u"提示"_s, localizedFormat(u"保存失败:%@"_s, {problem}), {});
        return;
    }
    QVAlertWndController::showInfoMessage(localizedFormat(u"保存成功"_s, {}));
}

QVSafeRightVC::QVSafeRightVC(QWidget *parent)
    : QVBaseViewController(parent)
{
    // Made in the constructor because the policy page asks for saveButton() while its own view
    // loads, which may be before this panel's does.
    m_saveButton = new QVCustomButton(u"保存"_s, this);
}

void QVSafeRightVC::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 30, 24, 24);
    column->addWidget(m_saveButton);
    // The stretch takes the remaining height and holds the button at the top.
    column->addStretch(1);
    m_saveButton->setFixedHeight(38);
    m_saveButton->setCustomState(QVCustomButton::kPrimary);
}
