#include "toolkit/FormFields.h"

#include "foundation/i18n/LocalizedStringManager.h"
#include "toolkit/QVPopUpButton.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The widths sizeField gave a field, before the titles of its choices widened it.
const char *const kLeastWidth = "formFieldLeastWidth";
const char *const kPreferredWidth = "formFieldPreferredWidth";

// The content of a form's scroll area: never wider than the area, whatever its rows would
// like; the rows fit themselves to the width they get.
class ViewportWideContent : public QWidget
{
public:
    using QWidget::QWidget;

    QSize minimumSizeHint() const override { return {0, QWidget::minimumSizeHint().height()}; }

protected:
    bool event(QEvent *event) override
    {
        const bool done = QWidget::event(event);
        // Without a size constraint nothing else tells the scroll area that the rows grew
        // or shrank (a row put under its caption): the content takes the height it needs,
        // at least the area's.
        if (event->type() == QEvent::LayoutRequest) {
            const int area = parentWidget() ? parentWidget()->height() : 0;
            const int target = std::max(area, minimumSizeHint().height());
            if (height() != target)
                resize(width(), target);
        }
        return done;
    }
};

} // namespace

namespace FormFields {

void sizeField(QWidget *field, int height, int preferred, int least)
{
    field->setFixedHeight(height);
    field->setMinimumWidth(std::min(least, preferred));
    field->setMaximumWidth(preferred);
    field->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    field->setProperty(kLeastWidth, field->minimumWidth());
    field->setProperty(kPreferredWidth, preferred);
}

void fitChoices(QWidget *form)
{
    for (QVPopUpButton *popUp : form->findChildren<QVPopUpButton *>()) {
        const QVariant least = popUp->property(kLeastWidth);
        const QVariant preferred = popUp->property(kPreferredWidth);
        if (!least.isValid() || !preferred.isValid())
            continue;
        const QFontMetricsF metrics(popUp->normalFont());
        double widest = 0;
        for (int item = 0; item < popUp->count(); ++item)
            widest = std::max(widest, metrics.horizontalAdvance(localizedString(popUp->itemText(item))));
        // Around the title: its left margin, and the arrow with its margin on the right.
        const double around = popUp->titleRect().left() + (popUp->width() - popUp->rightImageRect().left());
        const int needed = int(std::ceil(widest + around)) + 2;
        popUp->setMinimumWidth(std::max(least.toInt(), needed));
        popUp->setMaximumWidth(std::max(preferred.toInt(), needed));
    }
}

QWidget *makeVerticalScroll(QWidget *form)
{
    auto *outer = new QVBoxLayout(form);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(form);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto *content = new ViewportWideContent(scroll);
    scroll->setWidget(content);
    // The page's panel shows through, as on a form without a scroll area.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return content;
}

} // namespace FormFields
