/*
 * Builds tab buttons from titles, lays them out at equal or at fitting widths and moves an
 * underline beneath the selected one. setButtonWithTitleArray makes the buttons and, unless the
 * distribution is 0, records their widths in m_fittingWidths; later resizes lay out from that list
 * without measuring text again. Clicks, hovers and selectAtIndex update m_selectedButton and then
 * slide the underline, and the delegate hears of clicks and hovers last. flowButtons computes the
 * wrapping both for placing buttons and for the height reported to a layout.
 */
#include "toolkit/PZTabView.h"

#include "toolkit/PZButton.h"
#include "toolkit/PZCustomFont.h"
#include "toolkit/TitleText.h"
#include "toolkit/ViewTag.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QPropertyAnimation>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

PZTabView::PZTabView(QWidget *parent)
    : PZView(parent)
    , m_buttonTitleFont(pz_systemFontOfSize(14, 0))
{
    // The strip shows its parent through; buttons and underline paint themselves.
    setBackgroundColor(QColor(Qt::transparent));
}

PZTabView::~PZTabView() = default;

PZView *PZTabView::underLineView()
{
    // The underline and its animation are made together on first use, so code that touches
    // m_underLineAnimation must call this method first.
    if (!m_underLineView) {
        m_underLineView = new PZView(this);
        m_underLineView->setBackgroundColor(m_buttonTitleSelectedColor);
        m_underLineView->setVisible(m_hasUnderline);
        m_underLineAnimation = new QPropertyAnimation(m_underLineView, "geometry", this);
        m_underLineAnimation->setDuration(kUnderlineAnimationMs);
    }
    return m_underLineView;
}

void PZTabView::setChangeCursorWhenHover(bool change)
{
    m_changeCursorWhenHover = change;
    if (change)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

double PZTabView::fittingWidth(const PZButton &button) const
{
    // Titles are drawn cut to the button's width less 10 points, and the selected font may
    // be the wider one, so the fit leaves room for both.
    QList<QFont> fonts{m_buttonTitleFont};
    if (const auto font = button.normalFont())
        fonts.append(*font);
    if (const auto font = button.selectedFont())
        fonts.append(*font);
    double widest = 0;
    for (const QFont &font : fonts)
        widest = std::max(widest, TitleText::measure(TitleText::displayTitle(button.text()), font).width());
    // A widest title of 41.3 points gives 42 + 10 = 52; setButtonWithTitleArray adds 8 more, for a
    // button of 60.
    return std::ceil(widest) + 10;
}

double PZTabView::setButtonWithTitleArray(const QStringList &titles, quint64 buttonType)
{
    // Deleting the buttons also empties m_selectedButton, a QPointer, so a resize before the new
    // ones exist finds no stale selection.
    for (PZButton *button : std::as_const(m_buttons))
        delete button;
    m_buttons.clear();
    // The widths go with the buttons because both lists are read by the same index.
    m_fittingWidths.clear();

    double total = 0;
    if (buttonType == 0) {
        for (qsizetype index = 0; index < titles.size(); ++index) {
            const QString title = localizedString(titles.at(index));
            auto *button = new PZButton(title, this);
            button->setToolTip(title);
            setViewTag(button, kButtonTagBase + int(index));
            button->setCornerRadius(m_buttonCornerRadius);
            button->setNormalTextColor(m_buttonTitleNormalColor);
            button->setSelectedTextColor(m_buttonTitleSelectedColor);
            button->setBackgroundColor(m_buttonBackgroundColor);
            button->setSelectedBackgroundColor(m_buttonSelectedBackgroundColor);
            // Fonts left unset fall back to the title font, and they must be set before
            // fittingWidth below reads them from the button.
            button->setSelectedFont(m_selectedFont ? m_selectedFont : std::optional<QFont>(m_buttonTitleFont));
            button->setNormalFont(m_normalFont ? m_normalFont : std::optional<QFont>(m_buttonTitleFont));
            connect(button, &PZButton::clicked, this, [this, button] { buttonClicked(button); });
            m_buttons.append(button);

            if (m_distribution != 0) {
                const double width = fittingWidth(*button) + 8;
                m_fittingWidths.append(width);
                button->setGeometry(QRectF(total, m_buttonTopSpacing, width, kButtonHeight).toRect());
                // The total counts a gap after the last button too: widths 60 and 70 with spacing
                // 10 answer 150.
                total += width + m_buttonSpacing;
            }
            button->show();
            if (index == 0) {
                // The first tab starts out selected without a call to the delegate.
                m_selectedButton = button;
                button->setSelected(true);
            }
        }
        if (m_distribution == 0)
            layoutEqualButtons();
    }

    // The strip takes its new width before the fitting layout runs; at its old width the buttons
    // could be squeezed or wrapped needlessly.
    if (m_distribution == 1)
        resize(int(std::lround(total)), height());
    if (m_distribution != 0)
        layoutFittingButtons();
    if (m_rowHeight > 0)
        updateGeometry(); // the rows a layout must make room for may have changed
    underLineView()->setVisible(m_hasUnderline);
    if (!m_buttons.isEmpty())
        updateUnderLineViewPosition(m_buttons.first()->geometry(), false);
    return total;
}

void PZTabView::layoutEqualButtons()
{
    if (m_buttons.isEmpty())
        return;
    const double width = double(this->width()) / double(m_buttons.size());
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        // Both edges are rounded from the exact position, so neighbours meet without gaps or
        // overlap. Three buttons in 100 points get the edges 0, 33, 67 and 100, hence widths of
        // 33, 34 and 33.
        const int left = int(std::lround(width * double(i)));
        const int right = int(std::lround(width * double(i + 1)));
        m_buttons.at(i)->setGeometry(left, 0, right - left, height());
    }
}

void PZTabView::setRowHeight(int height)
{
    // A negative height counts as 0, which turns wrapping off.
    m_rowHeight = std::max(0, height);
    updateGeometry();
}

bool PZTabView::hasHeightForWidth() const
{
    return m_rowHeight > 0 && m_distribution != 0;
}

int PZTabView::heightForWidth(int width) const
{
    if (!hasHeightForWidth())
        return PZView::heightForWidth(width);
    // No frames are wanted here, only the row count: two rows of height 30 answer 60.
    return flowButtons(double(width), nullptr) * m_rowHeight;
}

int PZTabView::flowButtons(double width, QList<QRectF> *frames) const
{
    double left = 0;
    int row = 0;
    for (double buttonWidth : std::as_const(m_fittingWidths)) {
        // With a width of 150, spacing 10 and three buttons of 60, the third would run from 140 to
        // 200 and starts row 1 instead. The test for left > 0 keeps a button wider than the strip
        // on the row it begins, rather than leaving that row empty.
        if (left > 0 && left + buttonWidth > width) {
            ++row;
            left = 0;
        }
        if (frames)
            frames->append(QRectF(left, row * m_rowHeight + m_buttonTopSpacing, buttonWidth, kButtonHeight));
        left += buttonWidth + m_buttonSpacing;
    }
    // Without buttons the answer is still one row.
    return row + 1;
}

void PZTabView::layoutFittingButtons()
{
    // The counts differ when the buttons were built for equal widths and the distribution was
    // changed afterwards; going on would index past the widths.
    if (m_fittingWidths.size() != m_buttons.size() || m_buttons.isEmpty())
        return;
    // Only the gaps between buttons count here, unlike the total answered by
    // setButtonWithTitleArray.
    double natural = m_buttonSpacing * double(m_buttons.size() - 1);
    for (double width : std::as_const(m_fittingWidths))
        natural += width;
    if (m_rowHeight > 0 && natural > double(width()) && width() > 0) {
        QList<QRectF> frames;
        flowButtons(double(width()), &frames);
        for (qsizetype i = 0; i < m_buttons.size(); ++i)
            m_buttons.at(i)->setGeometry(frames.at(i).toRect());
        return;
    }
    // A strip placed by a layout may be narrower than its titles (seven tabs at 1024 points).
    const double scale = natural > double(width()) && width() > 0 ? double(width()) / natural : 1.0;
    double left = 0;
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        // Widths and gaps shrink by the same factor: a natural width of 500 in a strip of 400
        // gives 0.8, and the last button ends at the right edge.
        const double buttonWidth = m_fittingWidths.at(i) * scale;
        m_buttons.at(i)->setGeometry(QRectF(left, m_buttonTopSpacing, buttonWidth, kButtonHeight).toRect());
        left += buttonWidth + m_buttonSpacing * scale;
    }
}

void PZTabView::resizeEvent(QResizeEvent *event)
{
    PZView::resizeEvent(event);
    if (m_distribution == 0)
        layoutEqualButtons();
    else
        layoutFittingButtons();
    // The underline hangs from the bottom edge, so it follows a change of height.
    if (m_selectedButton)
        updateUnderLineViewPosition(m_selectedButton->geometry(), false);
}

quint64 PZTabView::indexOf(const PZButton *button) const
{
    // The tag 1002 gives index 2; the remainder is the index only while it stays below
    // kButtonTagBase.
    return quint64(viewTag(button)) % kButtonTagBase;
}

void PZTabView::buttonClicked(PZButton *button)
{
    if (button != m_selectedButton && m_selectedButton)
        m_selectedButton->setSelected(false);
    m_selectedButton = button;
    button->setSelected(true);
    updateUnderLineViewPosition(button->geometry(), true);
    // The delegate is called last, so it already finds the new selection and underline target in
    // place.
    if (m_delegate)
        m_delegate->tabViewDidClickButtonAtIndex(this, indexOf(button), button);
}

void PZTabView::buttonHover(PZButton *button)
{
    // A hover moves the selection just as a click does; only the delegate call differs.
    if (button != m_selectedButton && m_selectedButton)
        m_selectedButton->setSelected(false);
    m_selectedButton = button;
    button->setSelected(true);
    updateUnderLineViewPosition(button->geometry(), true);
    if (m_delegate)
        m_delegate->tabViewDidHoverAtIndex(this, indexOf(button), button);
}

void PZTabView::selectAtIndex(quint64 index, bool shouldPerformDelegate)
{
    if (index >= quint64(m_buttons.size()))
        return;
    PZButton *button = m_buttons.at(qsizetype(index));
    button->setSelected(true);
    if (shouldPerformDelegate) {
        buttonClicked(button);
        return;
    }
    // Past this check the old and new buttons differ, so deselecting the old one cannot undo the
    // selection made above.
    if (button == m_selectedButton)
        return;
    if (m_selectedButton)
        m_selectedButton->setSelected(false);
    m_selectedButton = button;
    updateUnderLineViewPosition(button->geometry(), true);
}

void PZTabView::updateButtonWithTitleArray(const QStringList &titles)
{
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        PZButton *button = m_buttons.at(i);
        // Missing titles become empty and take the hiding path below. A hidden button keeps its
        // entry in both lists, so its place in the row stays reserved.
        const QString title = i < titles.size() ? titles.at(i) : QString();
        if (title.isEmpty()) {
            button->hide();
            continue;
        }
        // Only the text changes; the width measured when the button was built stays in use.
        button->setText(title);
        button->setToolTip(title);
        button->update();
        button->show();
    }
}

void PZTabView::updateUnderLineViewPosition(const QRect &alignFrame, bool animated)
{
    if (!m_hasUnderline)
        return;
    // This call must come before the animation is used below, since it may have to create it.
    PZView *line = underLineView();
    // Along the bottom of the strip, or of the selected button's row where titles wrap.
    int bottom = height();
    if (m_rowHeight > 0 && m_distribution != 0) {
        // With row height 30 and top spacing 2, a button whose top is 32 lies in row 1, so its
        // underline spans 58 to 60.
        const int row = std::max(0, int(std::floor((alignFrame.top() - m_buttonTopSpacing) / m_rowHeight)));
        bottom = (row + 1) * m_rowHeight;
    }
    m_underLineTarget =
        QRect(alignFrame.left(), bottom - int(kUnderlineHeight), alignFrame.width(), int(kUnderlineHeight));
    // A slide still running would keep moving the line towards its old target, even after a direct
    // placement.
    m_underLineAnimation->stop();
    if (!animated) {
        line->setGeometry(m_underLineTarget);
        return;
    }
    // Starting from the line's present frame lets an interrupted slide turn to the new tab without
    // a jump.
    m_underLineAnimation->setStartValue(line->geometry());
    m_underLineAnimation->setEndValue(m_underLineTarget);
    m_underLineAnimation->start();
}
