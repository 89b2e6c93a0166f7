#pragma once

class LocalizedStringManager;
class QWidget;

// How a walk treats what the three kinds of owner hold:
//  - ViewController (pages, panels: QVBaseViewController, on every appearance): views
//    tagged kLocalizationSkipTag are left out with everything inside them; a disabled
//    button keeps its text untranslated, drawn light grey;
//  - Window (dialogs and windows: QVBaseWindowController, once when built): no view is
//    skipped for its tag; every button's text is translated, enabled or not;
//  - Plain (any other widget, ViewControllerAlert::localized): as Window, except that tab
//    widgets are not entered when the walk starts at a tab widget (its pages translate
//    themselves).
enum class LocalizationWalk { ViewController, Window, Plain };

// Translates the texts of the widgets inside view, depth first in child order; view itself
// is not examined. For each child widget:
//  - a separate window (dialog, menu): left alone;
//  - text field (QLabel, QLineEdit, editable QComboBox): its non-empty text; not entered;
//  - button (QAbstractButton, every item of a non-editable QComboBox): its non-empty text
//    (see above for disabled buttons), with "&" kept as a character rather than taken as
//    a mnemonic; not entered;
//  - QTabWidget: every tab label ("&" kept), then entered;
//  - QGroupBox: its title ("&" kept), then entered;
//  - table (QTableView, QTreeView and their item-widget forms): the horizontal header
//    titles through the model; rows and cells are not touched, the table is not entered;
//  - spin and date editors, menu bars: not entered (their texts are values, not captions);
//  - anything else: entered.
// Texts without a translation stay as they are, so walking twice changes nothing more.
// Placeholders, tool tips, menus and window titles are not touched. Main thread only.
void localizedSubView(QWidget *view, LocalizationWalk walk = LocalizationWalk::ViewController);
void localizedSubView(QWidget *view, LocalizationWalk walk, const LocalizedStringManager &manager);
