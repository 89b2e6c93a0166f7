#include "pages/settings/QVSystemSettingEmailViewController.h"

#include "pages/settings/PreferenceForm.h"

#include <QGridLayout>
#include <QLabel>

QVSystemSettingEmailViewController::QVSystemSettingEmailViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
    setTitle(QStringLiteral("邮件"));
    QGridLayout *grid = PreferenceForm::makeGrid(this);
    QLabel *note = PreferenceForm::note(this);
    note->setText(QStringLiteral("暂无可设置的邮件选项"));
    // A sentence: in a narrow column it goes on to another line.
    note->setWordWrap(true);
    grid->addWidget(note, 0, 0, 1, PreferenceForm::kFillColumn + 1);
}
