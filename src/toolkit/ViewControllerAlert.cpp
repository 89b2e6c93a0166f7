/*
 * Shows alerts, fills empty text fields and translates pages for widgets outside the page base
 * class. The plain alerts go to the shared alert window, while the question builds its own message
 * box and reports through a handler. Field filling and translation both work through the widgets
 * below the given one.
 */
#include "toolkit/ViewControllerAlert.h"

#include "toolkit/LocalizedSubView.h"
#include "toolkit/QVAlertWndController.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace ViewControllerAlert {

void showAlert(const QString &title, const QString &message)
{
    QVAlertWndController::showInfoWithTitle(title, message);
}

// Only the fixed title is translated here; the message is passed on as given.
void showAlert(const QString &message)
{
    showAlert(localizedString(QStringLiteral("提示")), message);
}

void showConfirmAlert(QWidget *controller, const QString &title, const QString &message,
                      std::function<void(int response)> handler)
{
    // The title is given twice, as window title and as main text. The box deletes itself on
    // closing, so the caller keeps no pointer to it.
    auto *box = new QMessageBox(QMessageBox::Information, title, title, QMessageBox::NoButton,
                                controller ? controller->window() : nullptr);
    box->setInformativeText(message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *confirm = box->addButton(localizedString(QStringLiteral("确定")), QMessageBox::AcceptRole);
    QPushButton *cancel = box->addButton(localizedString(QStringLiteral("取消")), QMessageBox::RejectRole);
    box->setDefaultButton(confirm);
    box->setEscapeButton(cancel);
    // Whatever ends the box other than the confirm button, Escape included, reports
    // kSecondButtonReturn. An empty handler is allowed.
    QObject::connect(box, &QMessageBox::finished, box, [box, confirm, handler = std::move(handler)] {
        if (handler)
            handler(box->clickedButton() == confirm ? kFirstButtonReturn : kSecondButtonReturn);
    });
    box->open();
}

// Tests the children of view, not view itself.
void findTextField(QWidget *view, const QString &defaultValue)
{
    if (!view)
        return;
    // Direct children only, so that the recursion below decides where to go deeper. A full search
    // would also reach the line edits inside combo boxes and spin boxes.
    const QList<QWidget *> children = view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (auto *label = qobject_cast<QLabel *>(child)) {
            if (label->text().isEmpty())
                label->setText(defaultValue);
        } else if (auto *field = qobject_cast<QLineEdit *>(child)) {
            if (field->text().isEmpty())
                field->setText(defaultValue);
        } else if (auto *combo = qobject_cast<QComboBox *>(child)) {
            // A combo box that is not editable ends in this branch too, neither filled nor
            // searched.
            if (combo->isEditable() && combo->currentText().isEmpty())
                combo->setEditText(defaultValue);
        } else if (!qobject_cast<QAbstractSpinBox *>(child)) {
            findTextField(child, defaultValue);
        }
    }
}

void textFieldNullValue(QWidget *controller, const QString &defaultValue)
{
    findTextField(controller, defaultValue);
}

// The title must be set before the language test, or a window would keep its old title in Chinese.
void localized(QWidget *controller, const QString &title)
{
    if (!controller)
        return;
    if (controller->isWindow())
        controller->setWindowTitle(localizedString(title));
    if (LocalizedStringManager::sharedInstance()->languageZh())
        return;
    localizedSubView(controller, LocalizationWalk::Plain);
}

} // namespace ViewControllerAlert
