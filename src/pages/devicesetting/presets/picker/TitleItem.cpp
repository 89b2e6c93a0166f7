/*
 * Shows one clickable title and works out how wide its cell must be. The constructor builds the
 * centred label but gives it no colour or font; setSelected applies both, so a new cell keeps the
 * default look until that is called. Drawing and measuring share titleItemFont, which keeps the
 * computed widths in step with the visible text.
 */
#include "pages/devicesetting/presets/picker/TitleItem.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include <cmath>

namespace {

constexpr qreal kTitleItemChosenPoints = 14;
constexpr qreal kTitleItemRestingPoints = 13;
constexpr int kTitleItemPadding = 15;

QFont titleItemFont(qreal points)
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(points);
    return font;
}

// Black, except on a dark background, where black names would vanish.
QColor titleItemRestingColour(const QPalette &palette)
{
    if (palette.color(QPalette::Window).lightnessF() < 0.5)
        return palette.color(QPalette::WindowText);
    return QColor(Qt::black);
}

} // namespace

TitleItem::TitleItem(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_titleLabel);
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
}

void TitleItem::setSelected(bool selected)
{
    m_selected = selected;
    // The guarded pointer is null once the label is deleted or replaced by null; the state above
    // is recorded even then.
    if (!m_titleLabel)
        return;
    QPalette palette = m_titleLabel->palette();
    palette.setColor(QPalette::WindowText,
                     selected ? QColor::fromRgbF(33 / 255.0, 151 / 255.0, 216 / 255.0, 1.0) : titleItemRestingColour(this->palette()));
    m_titleLabel->setPalette(palette);
    m_titleLabel->setFont(titleItemFont(selected ? kTitleItemChosenPoints : kTitleItemRestingPoints));
}

int TitleItem::widthForTitle(const QString &title)
{
    const QFontMetricsF metrics(titleItemFont(kTitleItemChosenPoints));
    // Rounded up before padding, so a text 40.2 wide gives 41 + 15 = 56.
    return int(std::ceil(metrics.horizontalAdvance(title))) + kTitleItemPadding;
}

void TitleItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    // The base handler ignores the event, so the press also travels on to the parent widget.
    QWidget::mousePressEvent(event);
}
