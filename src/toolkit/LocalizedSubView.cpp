/*
 * Replaces the captions of a widget tree with their translations, in place. walkChildren goes
 * through the direct children and hands each to translateWidget, which translates it according to
 * its type and answers whether its own children are to be visited too. Walk carries the mode, the
 * string manager and the tab widget rule unchanged through the recursion. The text a widget shows
 * is itself the lookup key; no source text is kept, so a later walk looks up whatever the earlier
 * one left there.
 */
#include "toolkit/LocalizedSubView.h"

#include "toolkit/ButtonTitle.h"
#include "toolkit/ViewTag.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

namespace {

// The platform's light grey (white 2/3), in which a page shows a disabled button's text.
const QColor kDisabledTitleColor = QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3);

struct Walk
{
    // Decides about skip tags, disabled buttons and disabled combo boxes; the tab widget rule is
    // worked out from it once, at the start.
    LocalizationWalk kind;
    const LocalizedStringManager &manager;
    bool enterTabWidgets = true;
};

// Writes only when the text changes, so untranslated fields keep their cursor, undo
// history and signals quiet.
template <typename Setter>
void translateText(const QString &text, const LocalizedStringManager &manager, Setter &&set)
{
    if (text.isEmpty())
        return;
    const QString translated = manager.localizedString(text);
    if (translated != text)
        set(translated);
}

// Titles are written to the model, so other views on the same model change with them. A model that
// does not accept setHeaderData keeps its titles.
void translateHeader(QAbstractItemView *table, const LocalizedStringManager &manager)
{
    QAbstractItemModel *model = table->model();
    if (!model)
        return;
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        translateText(title, manager, [&](const QString &translated) {
            model->setHeaderData(column, Qt::Horizontal, translated, Qt::DisplayRole);
        });
    }
}

void greyDisabledTitle(QAbstractButton *button)
{
    // Only the disabled colours are set, so the button gets its usual colour back as soon as it is
    // enabled.
    QPalette palette = button->palette();
    for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, kDisabledTitleColor);
    button->setPalette(palette);
}

// Returns true when the walk goes on inside the widget.
bool translateWidget(QWidget *widget, const Walk &walk)
{
    const LocalizedStringManager &manager = walk.manager;
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        translateText(label->text(), manager, [label](const QString &t) { label->setText(t); });
        return false;
    }
    if (auto *field = qobject_cast<QLineEdit *>(widget)) {
        translateText(field->text(), manager, [field](const QString &t) { field->setText(t); });
        return false;
    }
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        if (combo->isEditable()) {
            translateText(combo->currentText(), manager, [combo](const QString &t) { combo->setEditText(t); });
        } else if (combo->isEnabled() || walk.kind != LocalizationWalk::ViewController) {
            // The open list shows every item, not only the one on the closed face.
            for (int index = 0; index < combo->count(); ++index)
                translateText(combo->itemText(index), manager,
                              [combo, index](const QString &t) { combo->setItemText(index, t); });
        }
        // Stopping here keeps the walk out of the combo box's inner widgets, such as the line edit
        // of an editable one.
        return false;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        if (walk.kind == LocalizationWalk::ViewController && !button->isEnabled())
            greyDisabledTitle(button);
        else
            translateText(button->text(), manager, [button](const QString &t) { setButtonTitle(button, t); });
        return false;
    }
    // A spin box holds a line edit, which would be translated like any text field if the walk went
    // inside.
    if (qobject_cast<QAbstractSpinBox *>(widget) || qobject_cast<QMenuBar *>(widget))
        return false;
    if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            translateText(tabs->tabText(i), manager,
                          [tabs, i](const QString &t) { tabs->setTabText(i, mnemonicFreeTitle(t)); });
        // The labels are translated in either case; the flag decides only about the pages.
        return walk.enterTabWidgets;
    }
    if (auto *box = qobject_cast<QGroupBox *>(widget)) {
        translateText(box->title(), manager, [box](const QString &t) { box->setTitle(mnemonicFreeTitle(t)); });
        return true;
    }
    if (qobject_cast<QTableView *>(widget) || qobject_cast<QTreeView *>(widget)) {
        translateHeader(static_cast<QAbstractItemView *>(widget), manager);
        return false;
    }
    return true;
}

void walkChildren(QWidget *view, const Walk &walk)
{
    // The list is taken before any text is set, so children created by a setter do not disturb the
    // loop.
    const QList<QWidget *> children = view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        // A dialog parented to the view is among its children although it is a window of its own.
        if (child->isWindow())
            continue;
        // Tested before the widget is touched, so neither it nor anything below it is translated.
        if (walk.kind == LocalizationWalk::ViewController && viewTag(child) == kLocalizationSkipTag)
            continue;
        if (translateWidget(child, walk))
            walkChildren(child, walk);
    }
}

} // namespace

void localizedSubView(QWidget *view, LocalizationWalk walk, const LocalizedStringManager &manager)
{
    if (!view)
        return;
    Walk state{walk, manager};
    // Applies to tab widgets met during the walk. The view itself never goes through
    // translateWidget, so its own children are walked even when it is a tab widget.
    state.enterTabWidgets = !(walk == LocalizationWalk::Plain && qobject_cast<QTabWidget *>(view));
    walkChildren(view, state);
}

void localizedSubView(QWidget *view, LocalizationWalk walk)
{
    localizedSubView(view, walk, *LocalizedStringManager::sharedInstance());
}
