#pragma once

#include "foundation/i18n/LocalizedStringManager.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVPopUpButton.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStringList>
#include <QWidget>

#include <climits>

// Checks for narrow layouts: whether texts are shown whole and fields stay in sight, so that
// tests of small windows and long translations name what is cut. Header-only, so the support
// library needs no widgets.
namespace LayoutFit {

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
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), INT_MAX), flags, label->text());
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

// Whether the widget is one whose text or field the checks look at; their own parts (the
// line edit of a date editor, a pop-up's list) are left out.
inline bool isChecked(const QWidget *widget)
{
    for (const QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (qobject_cast<const QComboBox *>(parent) || qobject_cast<const QAbstractSpinBox *>(parent)
            || qobject_cast<const QLineEdit *>(parent) || qobject_cast<const QAbstractButton *>(parent))
            return false;
    }
    return qobject_cast<const QLabel *>(widget) || qobject_cast<const QAbstractButton *>(widget)
           || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QLineEdit *>(widget);
}

// Every fault of the visible texts and fields inside area: a text cut or elided, a widget
// reaching outside area or outside its own parent (and so clipped), two widgets overlapping.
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
        if (!within(widget, area))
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
    return found;
}

} // namespace LayoutFit
