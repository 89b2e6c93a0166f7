/*
 * Walks a widget tree and replaces the texts it recognises with the manager's translations. The
 * two-argument localizedSubView hands each direct child that isn't skipped to translateWidget,
 * which picks a case by widget class, writes through translateText or translateHeader, and tells
 * the walk whether to go deeper. The displayed text itself is the lookup key, and nothing is
 * stored between calls.
 */
#include "app/LocalizedSubView.h"

#include "app/ViewTag.h"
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

void translateHeader(QAbstractItemView *table, const LocalizedStringManager &manager)
{
    QAbstractItemModel *model = table->model();
    if (!model)
        return;
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // The title is written back to the model, not to the view, so another view sharing that
        // model shows the new title too.
        translateText(title, manager, [&](const QString &translated) {
            model->setHeaderData(column, Qt::Horizontal, translated, Qt::DisplayRole);
        });
    }
}

// Returns true when the walk goes on inside the widget.
bool translateWidget(QWidget *widget, const LocalizedStringManager &manager)
{
    // The first class that matches ends the function, and returning false keeps the walk out of
    // the widget's own child widgets.
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        translateText(label->text(), manager, [label](const QString &t) { label->setText(t); });
        return false;
    }
    if (auto *field = qobject_cast<QLineEdit *>(widget)) {
        translateText(field->text(), manager, [field](const QString &t) { field->setText(t); });
        return false;
    }
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        // An editable box has its edit text replaced while its item list stays as it is. Otherwise
        // only the current item is rewritten; index -1 means nothing is selected, so nothing is
        // looked up.
        if (combo->isEditable()) {
            translateText(combo->currentText(), manager,
                          [combo](const QString &t) { combo->setEditText(t); });
        } else if (combo->currentIndex() >= 0) {
            const int index = combo->currentIndex();
            translateText(combo->itemText(index), manager,
                          [combo, index](const QString &t) { combo->setItemText(index, t); });
        }
        return false;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        translateText(button->text(), manager, [button](const QString &t) { button->setText(t); });
        return false;
    }
    // A spin box holds an internal line edit; entering it would put the shown value through the
    // lookup.
    if (qobject_cast<QAbstractSpinBox *>(widget) || qobject_cast<QMenuBar *>(widget))
        return false;
    if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            translateText(tabs->tabText(i), manager, [tabs, i](const QString &t) { tabs->setTabText(i, t); });
        return true;
    }
    if (auto *box = qobject_cast<QGroupBox *>(widget)) {
        translateText(box->title(), manager, [box](const QString &t) { box->setTitle(t); });
        return true;
    }
    // QTableWidget and QTreeWidget derive from these classes and match as well. Both classes are
    // QAbstractItemViews, which makes the static_cast valid.
    if (qobject_cast<QTableView *>(widget) || qobject_cast<QTreeView *>(widget)) {
        translateHeader(static_cast<QAbstractItemView *>(widget), manager);
        return false;
    }
    return true;
}

} // namespace

void localizedSubView(QWidget *view, const LocalizedStringManager &manager)
{
    if (!view)
        return;
    // Direct children only: a recursive search would also return the descendants of skipped
    // widgets.
    const QList<QWidget *> children = view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child->isWindow() || viewTag(child) == kLocalizationSkipTag)
            continue;
        if (translateWidget(child, manager))
            localizedSubView(child, manager);
    }
}

void localizedSubView(QWidget *view)
{
    localizedSubView(view, *LocalizedStringManager::sharedInstance());
}
