/*
 * Paints an editable combo box by hand and keeps its line edit fitted between the left padding and
 * the arrow image. The setters store a value and then either repaint, move the editor or lay the
 * whole text look over it again. applyTextLook ends in placeEditor, which ends in update, so each
 * step includes the ones after it. Resizes and palette or enabled changes come back through the
 * same two methods, because the base class restyles and moves the editor itself.
 */
#include "toolkit/QVComboBox.h"

#include "toolkit/ChoiceFieldLook.h"
#include "toolkit/ColorConvert.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/ToolkitImages.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double kBorderRadius = 5;

} // namespace

QVComboBox::QVComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_normalBackgroundColor(colorWithStringForMac(QStringLiteral("ffffff"), 1.0))
    , m_normalTextColor(colorWithStringForMac(QStringLiteral("1B1B2B"), 1.0))
    , m_normalFont(OMBFontManeger::sharedInstance().fontPingfangRegular12())
    , m_disableTextColor(colorWithStringForMac(QStringLiteral("1B1B2B"), 0.5))
    , m_rightImage(pz_imageNamed(QStringLiteral("路径")))
{
    // This creates the line edit, so it has to come before lineEdit() is used.
    setEditable(true);
    lineEdit()->setFrame(false);
    applyTextLook();
}

void QVComboBox::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    update();
}

void QVComboBox::setLeftPading(double padding)
{
    m_leftPading = padding;
    placeEditor();
}

void QVComboBox::setRightPading(double padding)
{
    m_rightPading = padding;
    placeEditor();
}

void QVComboBox::setNormalBackgroundColor(const QColor &color)
{
    m_normalBackgroundColor = color;
    update();
}

void QVComboBox::setNormalTextColor(const QColor &color)
{
    m_normalTextColor = color;
    applyTextLook();
}

void QVComboBox::setNormalFont(const QFont &font)
{
    m_normalFont = font;
    applyTextLook();
}

void QVComboBox::setDisableTextColor(const QColor &color)
{
    m_disableTextColor = color;
    applyTextLook();
}

void QVComboBox::setRightImage(const QPixmap &image)
{
    m_rightImage = image;
    placeEditor();
}

QColor QVComboBox::currentTextColor() const
{
    return ChoiceFieldLook::textColor(isEnabled(), m_normalTextColor, m_disableTextColor);
}

QRectF QVComboBox::rightImageRect() const
{
    return ChoiceFieldLook::arrowRect(size(), m_rightImage, m_rightPading);
}

void QVComboBox::applyTextLook()
{
    QLineEdit *editor = lineEdit();
    if (!editor)
        return;
    editor->setFont(m_normalFont);
    editor->setAutoFillBackground(false);
    QPalette p = editor->palette();
    // A transparent base lets the face drawn by paintEvent show through behind the text.
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Window, Qt::transparent);
    p.setColor(QPalette::Active, QPalette::Text, m_normalTextColor);
    p.setColor(QPalette::Inactive, QPalette::Text, m_normalTextColor);
    // The editor picks its colour by palette group, so the disabled entry needs the same fallback
    // as currentTextColor.
    p.setColor(QPalette::Disabled, QPalette::Text, m_disableTextColor.isValid() ? m_disableTextColor : m_normalTextColor);
    editor->setPalette(p);
    placeEditor();
}

void QVComboBox::placeEditor()
{
    QLineEdit *editor = lineEdit();
    if (!editor)
        return;
    const QRectF arrow = rightImageRect();
    // Without an image, a box 200 wide with the default paddings has its right end at 194 and its
    // left at 7, which gives an editor 187 wide. With an image the text ends 2 pixels before it.
    const double right = arrow.isNull() ? width() - m_rightPading : arrow.left() - 2;
    // The line edit keeps 2 pixels of its own before the text.
    const int left = int(m_leftPading) - 2;
    editor->setGeometry(left, 1, std::max(0, int(right) - left), std::max(0, height() - 2));
    update();
}

void QVComboBox::resizeEvent(QResizeEvent *event)
{
    QComboBox::resizeEvent(event);
    // After the base, which puts the editor at the style's own place.
    placeEditor();
}

void QVComboBox::changeEvent(QEvent *event)
{
    QComboBox::changeEvent(event);
    // The combo box hands its own palette to its editor when its palette changes (a new
    // parent's included), so the editor's look is laid over it again.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        applyTextLook();
}

// The base is not called, so the style's frame and drop-down arrow are not drawn.
void QVComboBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF border = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(border, kBorderRadius, kBorderRadius);
    // The clip holds the face and the image inside the border's corners even when cornerRadius is
    // smaller than the border's.
    painter.setClipPath(outline);
    QPainterPath face;
    face.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.fillPath(face, m_normalBackgroundColor);
    if (!m_rightImage.isNull())
        painter.drawPixmap(rightImageRect(), m_rightImage, m_rightImage.rect());
    // The clip runs along the middle of the border line and would cut off its outer half.
    painter.setClipping(false);
    painter.setPen(QPen(colorWithStringForMac(QStringLiteral("C6CFD3"), 1.0), 1));
    painter.drawPath(outline);
}
