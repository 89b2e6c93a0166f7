/*
 * Paints the closed face of a combo box by itself, without the style, and leaves the open list to
 * Qt with a delegate for the item texts. The title and arrow rectangles are worked out anew from
 * the current size, text, font and image at each paint, so no stored geometry needs refreshing
 * when one of them changes.
 */
#include "toolkit/QVPopUpButton.h"

#include "toolkit/ChoiceFieldLook.h"
#include "toolkit/ColorConvert.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/TitleText.h"
#include "toolkit/ToolkitImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace {

// The open list shows each item as the closed face does: translated for the interface
// language. The items keep their source titles, so whoever fills the list (server names,
// option tables) need not know the language, and a language change needs no refill.
class TranslatedItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        // Only strings are translated; numbers, dates and other types keep Qt's locale formatting.
        if (value.typeId() == QMetaType::QString)
            return TitleText::displayTitle(value.toString());
        return QStyledItemDelegate::displayText(value, locale);
    }
};

} // namespace

QVPopUpButton::QVPopUpButton(QWidget *parent)
    : QComboBox(parent)
    , m_normalBackgroundColor(colorWithStringForMac(QStringLiteral("F4F4F9"), 1.0))
    , m_normalTextColor(colorWithStringForMac(QStringLiteral("1B1B2B"), 1.0))
    , m_disableTextColor(colorWithStringForMac(QStringLiteral("1B1B2B"), 0.5))
    , m_normalFont(OMBFontManeger::sharedInstance().fontPingfangRegular12())
    , m_rightImage(pz_imageNamed(QStringLiteral("路径")))
{
    // With NoFocus neither a click nor Tab gives the field the keyboard focus.
    setFocusPolicy(Qt::NoFocus);
    setItemDelegate(new TranslatedItemDelegate(this));
}

void QVPopUpButton::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    update();
}

void QVPopUpButton::setLeftPading(double padding)
{
    m_leftPading = padding;
    update();
}

void QVPopUpButton::setRightPading(double padding)
{
    m_rightPading = padding;
    update();
}

void QVPopUpButton::setNormalBackgroundColor(const QColor &color)
{
    m_normalBackgroundColor = color;
    update();
}

void QVPopUpButton::setDisableTextColor(const QColor &color)
{
    m_disableTextColor = color;
    update();
}

QColor QVPopUpButton::currentTextColor() const
{
    return ChoiceFieldLook::textColor(isEnabled(), m_normalTextColor, m_disableTextColor);
}

QRectF QVPopUpButton::rightImageRect() const
{
    return ChoiceFieldLook::arrowRect(size(), m_rightImage, m_rightPading);
}

QRectF QVPopUpButton::titleRect() const
{
    const QSizeF size = TitleText::measure(TitleText::displayTitle(currentText()), m_normalFont);
    double tw = size.width();
    // Only the left margin counts: in a field 100 wide with a padding of 10, a title 120 wide is
    // held to 90.
    if (tw + m_leftPading > width())
        tw = width() - m_leftPading;
    return {m_leftPading, (height() - size.height()) / 2, tw, size.height()};
}

QString QVPopUpButton::description() const
{
    // The stored titles are listed untranslated; an empty list gives an empty string.
    QString text;
    for (int i = 0; i < count(); ++i)
        text += QStringLiteral(" %1: %2\n").arg(i).arg(itemText(i));
    return text;
}

void QVPopUpButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    // A stroke is centred on its path, so the path sits half the pen width (0.25 points) in and
    // the border stays wholly inside the widget.
    const QRectF border = bounds.adjusted(kBorderWidth / 2, kBorderWidth / 2, -kBorderWidth / 2, -kBorderWidth / 2);
    QPainterPath outline;
    outline.addRoundedRect(border, kBorderRadius, kBorderRadius);
    // Face, title and arrow are clipped to the border's outline, so a face with a smaller corner
    // radius does not show outside the border's corners.
    painter.setClipPath(outline);

    QPainterPath face;
    face.addRoundedRect(bounds, m_cornerRadius, m_cornerRadius);
    painter.fillPath(face, m_normalBackgroundColor);

    TitleText::draw(painter, titleRect(), TitleText::displayTitle(currentText()), m_normalFont, currentTextColor());
    if (!m_rightImage.isNull())
        painter.drawPixmap(rightImageRect(), m_rightImage, m_rightImage.rect());

    // The clip would cut away the outer half of the stroke, so it ends before the border is drawn,
    // last and over the face.
    painter.setClipping(false);
    painter.setPen(QPen(colorWithStringForMac(QStringLiteral("C6CFD3"), 1.0), kBorderWidth));
    painter.drawPath(outline);
}
