/*
 * Builds the dialogs' form rows: formIn() makes the layout, and addRow() fills it using caption().
 */
#include "pages/compliance/windows/FormRows.h"

#include "foundation/i18n/LocalizedStringManager.h"
#include "toolkit/OMBFontManeger.h"

#include <QFormLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace FormRows {

QFormLayout *formIn(QWidget *body)
{
    // Passing `body` installs the layout on it and gives it ownership, so `body` must not have a
    // layout yet.
    auto *form = new QFormLayout(body);
    form->setContentsMargins(40, 20, 40, 8);
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(12);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return form;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(localizedString(text), parent);
    label->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular12());
    label->setStyleSheet(u"color: #5A5F69;"_s);
    return label;
}

void addRow(QFormLayout *form, const QString &text, QWidget *field)
{
    field->setFixedHeight(36);
    // The caption's parent is the widget the form was laid into.
    form->addRow(caption(text, form->parentWidget()), field);
}

} // namespace FormRows
