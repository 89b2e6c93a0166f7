/*
 * Keeps one button per title plus a single underline that is moved beneath the selected one.
 * setTitles rebuilds the buttons and selects the first, selectAtIndex changes the selection, and
 * both end in layoutButtons, which derives every position from the buttons and m_selected. A click
 * runs the callback; a selection made from code does not, so the owner can select a title without
 * being called back.
 */
#include "pages/settings/SettingsTabStrip.h"

#include "toolkit/ColorConvert.h"
#include "toolkit/PZButton.h"
#include "toolkit/PZCustomFont.h"
#include "toolkit/PZView.h"

#include <cmath>

namespace {

constexpr int kSpacing = 24;
constexpr int kUnderlineHeight = 2;

QColor selectedColor()
{
    return colorWithStringForMac(QStringLiteral("EC6C00"), 1.0);
}

} // namespace

SettingsTabStrip::SettingsTabStrip(QWidget *parent)
    : QWidget(parent)
    , m_underline(new PZView(this))
{
    m_underline->setBackgroundColor(selectedColor());
    m_underline->hide();
    setFixedHeight(32);
}

void SettingsTabStrip::setTitles(const QStringList &titles)
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    // Cleared before the layout below: an empty list then hides the underline, and
    // selectAtIndex(0) returns without selecting.
    m_selected = -1;
    for (int i = 0; i < titles.size(); ++i) {
        auto *button = new PZButton(titles.at(i), this);
        button->setIndex(i);
        button->setNormalTextColor(colorWithStringForMac(QStringLiteral("1B1B2B"), 0.5));
        button->setSelectedTextColor(selectedColor());
        button->setNormalFont(pz_systemFontOfSize(14, 0.0));
        button->setSelectedFont(pz_systemFontOfSize(14, 0.3));
        // The title is selected first, so the callback already sees the new selectedIndex().
        connect(button, &QPushButton::clicked, this, [this, i] {
            selectAtIndex(i);
            if (m_clickCallback)
                m_clickCallback(i);
        });
        button->show();
        m_buttons.append(button);
    }
    layoutButtons();
    selectAtIndex(0);
}

void SettingsTabStrip::selectAtIndex(int index)
{
    // An index without a title leaves the current selection as it is.
    if (index < 0 || index >= m_buttons.size())
        return;
    m_selected = index;
    for (PZButton *button : std::as_const(m_buttons))
        button->setSelected(button->index() == index);
    // The two states use different fonts, so the titles are measured again and the underline moves
    // along.
    layoutButtons();
}

void SettingsTabStrip::layoutButtons()
{
    int x = 0;
    for (PZButton *button : std::as_const(m_buttons)) {
        // Rounded up so that no fraction of the text is cut: 41.2 gives 42 + 16 = 58, and the next
        // title starts at 58 + 24 = 82.
        const int width = int(std::ceil(button->titleSize().width())) + 16;
        button->setGeometry(x, 0, width, height() - kUnderlineHeight);
        x += width + kSpacing;
    }
    // value() gives null for -1, the state without a selection.
    if (PZButton *selected = m_buttons.value(m_selected)) {
        m_underline->setGeometry(selected->x(), height() - kUnderlineHeight, selected->width(), kUnderlineHeight);
        m_underline->show();
    } else {
        m_underline->hide();
    }
}

void SettingsTabStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}
