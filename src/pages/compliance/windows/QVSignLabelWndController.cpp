/*
 * Shows a one-field form that adds a sign meaning or renames a stored one, depending on whether a
 * label was set before the window loads. windowDidLoad() builds the form and leads the confirm
 * button to save(), which asks the rights gate, reads the stored meanings, checks the text and
 * only then writes. A refusal or error at any of these steps returns with the dialog still open;
 * finish() is reached only after a successful write.
 */
#include "pages/compliance/windows/QVSignLabelWndController.h"

#include "foundation/AuditCodes.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/compliance/SignMeanings.h"
#include "pages/compliance/ComplianceActionGate.h"
#include "pages/compliance/ComplianceTabGate.h"
#include "pages/compliance/windows/FormRows.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVTextField.h"

#include <QFormLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSignLabelDialogWidth = 460;
constexpr int kSignLabelDialogHeight = 54 + 110 + 70;

} // namespace

QVSignLabelWndController::QVSignLabelWndController(QWidget *parent)
    : QVDialogWindowController(parent)
{
    m_signLabel = new QVTextField(bodyView());
}

void QVSignLabelWndController::windowDidLoad()
{
    QVDialogWindowController::windowDidLoad();
    resize(kSignLabelDialogWidth, kSignLabelDialogHeight);
    QFormLayout *form = FormRows::formIn(bodyView());
    FormRows::addRow(form, u"签注名称"_s, m_signLabel);
    setDialogTitle(m_label ? u"编辑签注"_s : u"新增签注"_s);
    if (m_label)
        m_signLabel->setText(m_label->label);
    setCancelTitle(u"取消"_s);
    setDefineTitle(u"确定"_s);
    setDefineClickCallback([this] { save(); });
    // Confirming must not close the window by itself, or a refused text would be lost; on that
    // path finish() does the closing.
    setAutoCloseWithDefineButton(false);
    m_signLabel->setFocus();
}

void QVSignLabelWndController::save()
{
    if (!ComplianceActionGate::allows(
            ComplianceTabGate::SignMeanings,
            {m_label ? AuditOperation::EditMeaning : AuditOperation::AddMeaning, AuditCategory::Administration}))
        return;
    // Read again at each save, so the text is checked against the meanings stored now. A failed
    // read stops here and does not pass for an empty list.
    const StoreFetch<QList<SignLabel>> existing = SignMeanings::all();
    if (!existing) {
        QVAlertWndController::showErrorWithTitle(u"提示"_s, localizedFormat(u"无法读取签注:%@"_s, {existing.error}), {});
        return;
    }
    const QString text = m_signLabel->text();
    const QString problem = SignMeanings::textProblem(text, existing.value, m_label ? m_label->labelid : QString());
    if (!problem.isEmpty()) {
        QVAlertWndController::showInfoWithTitle(u"提示"_s, problem);
        return;
    }
    const StoreFetch<SignLabel> saved = m_label ? SignMeanings::rename(m_label->labelid, text) : SignMeanings::add(text);
    if (!saved) {
        QVAlertWndController::showErrorWithTitle(u"提示"_s, localizedFormat(u"无法保存签注:%@"_s, {saved.error}), {});
        return;
    }
    if (!m_label)
        m_signLabel->clear();
    finish(localizedString(m_label ? u"签注修改成功"_s : u"签注添加成功"_s));
}

void QVSignLabelWndController::finish(const QString &message)
{
    // The window is closed before the callback and the message, so both run with the form already
    // gone.
    windowModelClose();
    if (m_successCallback)
        m_successCallback();
    QVAlertWndController::showInfoMessage(message);
}
