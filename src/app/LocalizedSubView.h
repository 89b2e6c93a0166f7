#pragma once

class LocalizedStringManager;
class QWidget;

// Views tagged with this value (setViewTag) are left out of the walk with everything
// inside them: user data, numbers and names that must not be looked up.
inline constexpr int kLocalizationSkipTag = 10086;

// Translates the texts of the widgets inside view, depth first in child order; view itself
// is not examined. For each child widget:
//  - tagged kLocalizationSkipTag, or a separate window (dialog, menu): left alone;
//  - text field (QLabel, QLineEdit, editable QComboBox): its non-empty text; not entered;
//  - button (QAbstractButton, non-editable QComboBox's current item): its non-empty text;
//    not entered;
//  - QTabWidget: every tab label, then entered;
//  - QGroupBox: its title, then entered;
//  - table (QTableView, QTreeView and their item-widget forms): the horizontal header
//    titles through the model; rows and cells are not touched, the table is not entered;
//  - spin and date editors, menu bars: not entered (their texts are values, not captions);
//  - anything else: entered.
// Placeholders, tool tips, menus and window titles are not touched. Main thread only.
void localizedSubView(QWidget *view);
void localizedSubView(QWidget *view, const LocalizedStringManager &manager);
