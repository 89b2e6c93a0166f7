#pragma once

#include "foundation/i18n/LocalizedStringManager.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZButton.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/QVTableHeaderView.h"
#include "toolkit/QVTableView.h"
#include "toolkit/TitleText.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStringList>
#include <QWidget>

#include <climits>
#include <cmath>

// Checks for narrow layouts: whether texts are shown whole and fields stay in sight, so that
// tests of small windows and long translations name what is cut. Header-only, so the support
// library needs no widgets.
namespace LayoutFit {

// Taller than any text a form shows.
inline constexpr int kTallText = 100000;

// A window of exactly the size given, which the widget handed to hold() fills, as a column of
// the main window holds a page: shown as a window of its own, a page would grow to what its
// layout asks for instead of showing what a narrow column cuts.
class FixedFrame : public QWidget
{
public:
    explicit FixedFrame(QSize size) { setFixedSize(size); }

    // Takes the widget (made with new) as its child, filling the frame.
    template<typename Content>
    Content *hold(Content *content)
    {
        content->setParent(this);
        content->setGeometry(rect());
        content->show();
        return content;
    }
};

// Whether a widget lies wholly inside another (its ancestor).
inline bool within(const QWidget *inner, const QWidget *outer)
{
    const QRect frame(inner->mapTo(outer, QPoint(0, 0)), inner->size());
    return outer->rect().contains(frame);
}

// The rectangle of a widget in the coordinates of its ancestor.
inline QRect frameIn(const QWidget *inner, const QWidget *outer)
{
    return QRect(inner->mapTo(outer, QPoint(0, 0)), inner->size());
}

// The texts a widget shows, for messages.
inline QString nameOf(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return QStringLiteral("label \"%1\"").arg(label->text());
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return QStringLiteral("button \"%1\"").arg(button->text());
    if (const auto *popUp = qobject_cast<const QComboBox *>(widget))
        return QStringLiteral("pop-up \"%1\"").arg(popUp->currentText());
    return QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName();
}

// Why the widget's own text is not shown whole at its size; empty when it is.
inline QString textCut(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText)
            return {};
        const QRect room = label->contentsRect();
        // Measured from the top of a tall, finite rectangle: centring in one of INT_MAX points
        // rounds the height up by one.
        const int flags =
            int(label->alignment() & Qt::AlignHorizontal_Mask) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), kTallText), flags, label->text());
        if (needed.width() > room.width() || needed.height() > room.height())
            return QStringLiteral("needs %1 x %2, has %3 x %4")
                .arg(needed.width()).arg(needed.height()).arg(room.width()).arg(room.height());
        return {};
    }
    if (const auto *button = qobject_cast<const QVCustomButton *>(widget)) {
        const QFontMetricsF metrics(button->titleFont());
        const QStringList lines = button->titleLines();
        for (const QString &line : lines) {
            if (metrics.horizontalAdvance(line) > button->width() - 10)
                return QStringLiteral("line \"%1\" wider than %2").arg(line).arg(button->width() - 10);
        }
        if (metrics.height() * lines.size() > button->height())
            return QStringLiteral("%1 lines higher than %2").arg(lines.size()).arg(button->height());
        return {};
    }
    if (const auto *button = qobject_cast<const PZButton *>(widget)) {
        // The title is drawn with 5 points free on either side.
        const double title = button->titleSize().width();
        if (title + 10 > button->width())
            return QStringLiteral("title %1 wide, button %2").arg(title).arg(button->width());
        return {};
    }
    if (qobject_cast<const QCheckBox *>(widget) || qobject_cast<const QRadioButton *>(widget)) {
        // The text stands in the room the style leaves beside the indicator.
        const auto *button = static_cast<const QAbstractButton *>(widget);
        if (button->text().isEmpty())
            return {};
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool check = qobject_cast<const QCheckBox *>(widget);
        const QRect room = button->style()->subElementRect(
            check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, button);
        const int text = button->fontMetrics().horizontalAdvance(button->text());
        if (text > room.width() || button->fontMetrics().height() > room.height())
            return QStringLiteral("text %1 wide, room %2").arg(text).arg(room.width());
        return {};
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        if (!button->text().isEmpty() && button->width() < button->sizeHint().width())
            return QStringLiteral("width %1 below %2").arg(button->width()).arg(button->sizeHint().width());
        return {};
    }
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget)) {
        // An empty field shows its placeholder where the text would stand.
        const QString placeholder = edit->text().isEmpty() ? edit->placeholderText() : QString();
        if (placeholder.isEmpty())
            return {};
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
        // The line edit keeps 2 points free on either side of its text.
        const QRect room =
            edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).marginsRemoved(edit->textMargins())
                .adjusted(2, 0, -2, 0);
        const double text = QFontMetricsF(edit->font()).horizontalAdvance(placeholder);
        if (text > room.width())
            return QStringLiteral("placeholder \"%1\" %2 wide, room %3").arg(placeholder).arg(text).arg(room.width());
        return {};
    }
    if (const auto *popUp = qobject_cast<const QVPopUpButton *>(widget)) {
        // The title runs under the arrow where it is wider than the room before it.
        const double title = QFontMetricsF(popUp->normalFont()).horizontalAdvance(localizedString(popUp->currentText()));
        const double room = popUp->rightImageRect().left() - popUp->titleRect().left();
        if (title > room)
            return QStringLiteral("title %1 wide, %2 before the arrow").arg(title).arg(room);
        return {};
    }
    return {};
}

// Whether the widget is one whose text or field the checks look at (tables and lists
// among them); their own parts (the line edit of a date editor, a pop-up's list, a table's
// header) are left out.
inline bool isChecked(const QWidget *widget)
{
    for (const QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (qobject_cast<const QComboBox *>(parent) || qobject_cast<const QAbstractSpinBox *>(parent)
            || qobject_cast<const QLineEdit *>(parent) || qobject_cast<const QAbstractButton *>(parent)
            || qobject_cast<const QAbstractItemView *>(parent))
            return false;
    }
    return qobject_cast<const QLabel *>(widget) || qobject_cast<const QAbstractButton *>(widget)
           || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractItemView *>(widget);
}

// What a widget must lie within: the content of the nearest scroll area inside area that it
// stands in (scrolled out of sight is not cut), else area itself.
inline const QWidget *scrolledContent(const QWidget *widget, const QWidget *area)
{
    for (const QWidget *parent = widget->parentWidget(); parent && parent != area; parent = parent->parentWidget()) {
        const QWidget *viewport = parent->parentWidget();
        const auto *scroll = viewport ? qobject_cast<const QAbstractScrollArea *>(viewport->parentWidget()) : nullptr;
        if (scroll && scroll->viewport() == viewport)
            return parent;
    }
    return area;
}

// Whether the widget is one a user clicks or types into.
inline bool isControl(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QComboBox *>(widget)
           || qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QLineEdit *>(widget);
}

// The part of a widget that is on screen inside area: its frame cut by each of its parents.
inline QRect shownFrame(const QWidget *widget, const QWidget *area)
{
    QRect shown = frameIn(widget, area);
    for (const QWidget *parent = widget->parentWidget(); parent && parent != area; parent = parent->parentWidget())
        shown &= frameIn(parent, area);
    return shown & area->rect();
}

// Whether upper is painted over lower where the two meet (and so takes the clicks there):
// below their nearest common parent, upper's branch comes later among the siblings.
inline bool paintedOver(const QWidget *upper, const QWidget *lower)
{
    QList<const QWidget *> upperChain, lowerChain;
    for (const QWidget *w = upper; w; w = w->parentWidget())
        upperChain.prepend(w);
    for (const QWidget *w = lower; w; w = w->parentWidget())
        lowerChain.prepend(w);
    qsizetype split = 0;
    while (split < upperChain.size() && split < lowerChain.size() && upperChain[split] == lowerChain[split])
        ++split;
    if (split == 0 || split >= upperChain.size() || split >= lowerChain.size())
        return false; // different windows, or one holds the other
    const QObjectList &siblings = upperChain[split - 1]->children();
    return siblings.indexOf(upperChain[split]) > siblings.indexOf(lowerChain[split]);
}

// Every widget inside area that lies over a visible control: it hides part of the control
// and swallows the clicks meant for it. The parts of a control (a pop-up's list, a date
// editor's field) belong to it.
inline QStringList covered(QWidget *area)
{
    QList<QWidget *> controls, others;
    for (QWidget *widget : area->findChildren<QWidget *>()) {
        if (widget->isWindow() || !widget->isVisibleTo(area) || shownFrame(widget, area).isEmpty())
            continue;
        bool insideControl = false;
        for (const QWidget *parent = widget->parentWidget(); parent && parent != area; parent = parent->parentWidget())
            insideControl = insideControl || isControl(parent);
        if (insideControl)
            continue;
        others.append(widget);
        if (isControl(widget))
            controls.append(widget);
    }
    QStringList found;
    for (const QWidget *control : std::as_const(controls)) {
        const QRect under = shownFrame(control, area);
        for (const QWidget *widget : std::as_const(others)) {
            if (widget == control || widget->isAncestorOf(control) || control->isAncestorOf(widget))
                continue;
            if (shownFrame(widget, area).intersects(under) && paintedOver(widget, control))
                found << nameOf(widget) + QStringLiteral(" covers ") + nameOf(control);
        }
    }
    return found;
}

// Every fault of the visible texts and fields inside area: a text cut or elided, a widget
// reaching outside area or outside its own parent (and so clipped), two widgets overlapping,
// a widget lying over a control.
inline QStringList faults(QWidget *area)
{
    QList<QWidget *> shown;
    for (QWidget *widget : area->findChildren<QWidget *>()) {
        if (widget->isWindow() || !widget->isVisibleTo(area) || !isChecked(widget))
            continue;
        shown.append(widget);
    }
    QStringList found;
    for (QWidget *widget : shown) {
        if (const QString cut = textCut(widget); !cut.isEmpty())
            found << nameOf(widget) + QStringLiteral(": ") + cut;
        if (!within(widget, scrolledContent(widget, area)))
            found << nameOf(widget) + QStringLiteral(": outside the area");
        else if (widget->parentWidget() != area && !within(widget, widget->parentWidget()))
            found << nameOf(widget) + QStringLiteral(": clipped by its parent");
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            if (shown[i]->isAncestorOf(shown[j]) || shown[j]->isAncestorOf(shown[i]))
                continue;
            if (frameIn(shown[i], area).intersects(frameIn(shown[j], area)))
                found << nameOf(shown[i]) + QStringLiteral(" overlaps ") + nameOf(shown[j]);
        }
    }
    found << covered(area);
    return found;
}

// Every header title and cell text that its column cuts in a kit table, over the first
// `rows` rows (all of them by default), and a table too low to show a row. Cells draw one line cellLeftPading in from either
// side; header titles may take two lines. Columns with a delegate of their own draw no
// text and are left out.
inline QStringList tableFaults(const QVTableView &table, int rows = INT_MAX)
{
    QStringList found;
    const QAbstractItemModel *model = table.model();
    if (!model)
        return found;
    // A table squeezed below a row shows nothing of its rows.
    if (model->rowCount() > 0 && table.viewport()->height() < table.rowHeight(0))
        found << QStringLiteral("table of %1 rows: %2 high, less than a row")
                     .arg(model->rowCount()).arg(table.viewport()->height());
    const QHeaderView *header = table.horizontalHeader();
    const auto *kitHeader = qobject_cast<const QVTableHeaderView *>(header);
    const double titleInset = kitHeader ? 2 * kitHeader->cellLeftPading() : 0.0;
    const QFontMetricsF cellMetrics(OMBFontManeger::sharedInstance().fontPingfangRegular12());
    const double inset = 2 * table.cellLeftPading();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (table.isColumnHidden(column) || table.itemDelegateForColumn(column))
            continue;
        const int width = table.columnWidth(column);
        const QString title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        if (header && header->isVisible()) {
            const double needed =
                std::ceil(TitleText::twoLineWidth(TitleText::displayTitle(title), header->font()) + titleInset);
            if (needed > width)
                found << QStringLiteral("title \"%1\": needs %2, column %3").arg(title).arg(needed).arg(width);
        }
        for (int row = 0; row < std::min(rows, model->rowCount()); ++row) {
            const QString text = model->index(row, column).data(Qt::DisplayRole).toString().trimmed();
            const double needed = cellMetrics.horizontalAdvance(text) + inset;
            if (!text.isEmpty() && needed > width)
                found << QStringLiteral("\"%1\" under \"%2\": needs %3, column %4")
                             .arg(text, title).arg(std::ceil(needed)).arg(width);
        }
    }
    return found;
}

} // namespace LayoutFit
