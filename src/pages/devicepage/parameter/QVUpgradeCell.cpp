#include "pages/devicepage/parameter/QVUpgradeCell.h"

#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/ViewTag.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

QVUpgradeCell::QVUpgradeCell(QWidget *parent)
    : QWidget(parent)
    , m_textField(new QLabel(this))
    , m_button(new QVCustomButton(this))
{
    setViewTag(m_textField, kTextTag);
    setViewTag(m_button, kButtonTag);
    m_textField->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular12());
    QPalette colours = m_textField->palette();
    colours.setColor(QPalette::WindowText, PZColorManager::sharedManager().mainTextColor());
    m_textField->setPalette(colours);
    m_textField->setTextFormat(Qt::PlainText);
    m_textField->setMinimumWidth(1);
    m_button->setCustomState(QVCustomButton::kPrimary);
    m_button->setFixedHeight(19);
    m_button->hide();
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(1, 0, 0, 0);
    line->setSpacing(4);
    line->addWidget(m_textField, 1);
    line->addWidget(m_button, 0, Qt::AlignVCenter);
    setFixedHeight(kLineHeight);
}

void QVUpgradeCell::setText(const QString &text, bool wraps)
{
    m_fullText = text;
    m_wraps = wraps;
    setFixedHeight(wraps ? kLastLineHeight : kLineHeight);
    m_textField->setWordWrap(wraps);
    m_textField->setAlignment(wraps ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignLeft | Qt::AlignVCenter);
    setToolTip(text);
    showText();
}

void QVUpgradeCell::setButtonTitle(const QString &title)
{
    m_button->setText(title);
    m_button->setFixedWidth(QFontMetrics(m_button->titleFont()).horizontalAdvance(title) + 16);
}

void QVUpgradeCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    showText();
}

void QVUpgradeCell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    showText();
}

void QVUpgradeCell::showText()
{
    // Eliding shapes the whole text. The panel's twenty lines are resized several times while
    // a page settles, mostly to the width they had, and a hidden line's width is not yet the
    // one it will show at: shaped each time, they held the page's first showing. A line is
    // cut when it shows and when its text or width changes while it is shown.
    if (!isVisible())
        return;
    const int width = m_wraps ? 0 : std::max(1, m_textField->width());
    if (m_shown && m_shown->text == m_fullText && m_shown->width == width)
        return;
    m_shown = Shown{m_fullText, width};
    if (m_wraps) {
        m_textField->setText(m_fullText);
        return;
    }
    m_textField->setText(m_textField->fontMetrics().elidedText(m_fullText, Qt::ElideRight, width));
}
