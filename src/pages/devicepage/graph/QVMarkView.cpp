/*
 * Lays out a legend chip by hand from fixed pixel offsets, with one font measurement shared by the
 * chip's width and its label's height, so the label font and that measurement must change
 * together.
 */
#include "pages/devicepage/graph/QVMarkView.h"

#include "toolkit/ColorConvert.h"
#include "toolkit/OMBFontManeger.h"

#include <QFontMetricsF>
#include <QLabel>

#include <cmath>

namespace {

constexpr int kSwatchWidth = 18;
constexpr int kSwatchHeight = 10;
constexpr int kSwatchTop = 15;
constexpr int kNameGap = 4;
constexpr int kTrailing = 15;

} // namespace

QVMarkView::QVMarkView(const QRect &frame, const QString &name, const QColor &color, QWidget *parent)
    : PZView(parent)
    , m_colorView(new PZView(this))
    , m_nameLabel(new QLabel(this))
{
    setBackgroundColor(Qt::transparent);
    setGeometry(frame);
    m_colorView->setCornerRadius(2);
    m_nameLabel->setFont(OMBFontManeger::sharedInstance().fontPingfangMedium14());
    QPalette palette = m_nameLabel->palette();
    palette.setColor(QPalette::WindowText, colorWithStringForMac(QStringLiteral("#1B1B2B"), 1.0));
    m_nameLabel->setPalette(palette);
    m_nameLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    // Comes last because the layout it runs reads the frame set above.
    setChip(name, color);
}

void QVMarkView::setChip(const QString &name, const QColor &color)
{
    m_colorView->setBackgroundColor(color);
    m_nameLabel->setText(name);
    // New text leaves the chip's size alone, so no resize event would follow; the handler ignores
    // its argument, which makes null fine here.
    resizeEvent(nullptr);
}

QSizeF QVMarkView::sizeForLabelWithText(const QString &text)
{
    const QFontMetricsF metrics(OMBFontManeger::sharedInstance().fontPingfangMedium14());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

int QVMarkView::widthForName(const QString &name)
{
    // Rounding up keeps the last glyph from being cut: a name 40.2 wide gives 18 + 41 + 4 + 15 =
    // 78.
    return kSwatchWidth + int(std::ceil(sizeForLabelWithText(name).width())) + kNameGap + kTrailing;
}

void QVMarkView::resizeEvent(QResizeEvent *)
{
    m_colorView->setGeometry(0, kSwatchTop, kSwatchWidth, kSwatchHeight);
    const int labelHeight = int(std::ceil(sizeForLabelWithText(m_nameLabel->text()).height()));
    // The label starts at 22 and takes the rest, trailing space included; a narrower chip gives it
    // width 0, not a negative one.
    const int left = kSwatchWidth + kNameGap;
    // The name is centred on the chip; the swatch sits a little lower, as the row is laid
    // out against the graph's top edge.
    m_nameLabel->setGeometry(left, (height() - labelHeight) / 2, std::max(0, width() - left), labelHeight);
}
