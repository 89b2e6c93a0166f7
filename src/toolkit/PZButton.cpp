/*
 * Draws a button whose font, text colour, image and face are chosen anew for each paint.
 * Selection, hover and the enabled state feed currentLook(), which has lookFor() resolve the
 * resources and their fallbacks; paintEvent() then lays out what came back. titleSize() goes
 * through the same lookFor(), so measuring and drawing agree on the fonts.
 */
#include "toolkit/PZButton.h"

#include "toolkit/ColorConvert.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/TitleText.h"

#include <QPainter>
#include <QPainterPath>

PZButton::PZButton(QWidget *parent)
    : QPushButton(parent)
{
    setup();
}

PZButton::PZButton(const QString &title, QWidget *parent)
    : QPushButton(title, parent)
{
    setup();
}

void PZButton::setup()
{
    m_selected = false;
    m_backgroundColor = QColor(0, 0, 0, 0);
    m_disableTextColor = colorWithStringForMac(QStringLiteral("1B1B2B"), 0.5);
    setFlat(true);
    // Keeps Return in a dialog from pressing this button; with the focus policy below, a click
    // also leaves the keyboard focus where it was.
    setAutoDefault(false);
    setFocusPolicy(Qt::NoFocus);
}

// update() only queues a repaint. The resource setters do not even do that, so a changed colour,
// font or image waits for the next paint.
void PZButton::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

// Each selected resource falls back to its normal one separately: with only a selected text colour
// set, the font, image and face stay the normal ones. The enabled flag matters only for the normal
// look's text colour.
PZButton::Look PZButton::lookFor(bool selectedLook, bool enabled) const
{
    Look look;
    std::optional<QFont> font;
    if (selectedLook) {
        font = m_selectedFont ? m_selectedFont : m_normalFont;
        look.textColor = m_selectedTextColor.isValid() ? m_selectedTextColor : m_normalTextColor;
        look.image = !m_selectedImage.isNull() ? m_selectedImage : m_norImage;
        look.faceColor = m_selectedBackgroundColor.isValid() ? m_selectedBackgroundColor : m_backgroundColor;
    } else {
        font = m_normalFont;
        look.textColor = enabled ? m_normalTextColor : m_disableTextColor;
        look.image = m_norImage;
        look.faceColor = m_backgroundColor;
    }
    look.font = font ? *font : OMBFontManeger::sharedInstance().fontPingfangRegular12();
    if (!look.textColor.isValid())
        look.textColor = PZColorManager::sharedManager().mainTextColor();
    if (!look.faceColor.isValid())
        look.faceColor = QColor(Qt::transparent);
    return look;
}

PZButton::Look PZButton::currentLook() const
{
    const bool enabled = isEnabled();
    // A disabled button keeps its selection but does not show it; the selected look returns once
    // it is enabled again.
    return lookFor((m_selected || m_mouseInSelf) && enabled, enabled);
}

QSizeF PZButton::titleSize() const
{
    // Hovering or selecting switches to the selected font, often a bolder one: a width fitted
    // to the normal look alone would cut the title the moment the mouse comes over it.
    const QString title = TitleText::displayTitle(text());
    const QSizeF normal = TitleText::measure(title, lookFor(false, true).font);
    const QSizeF selected = TitleText::measure(title, lookFor(true, true).font);
    // Width and height are taken separately, so 40 x 14 and 44 x 13 give 44 x 14. paintEvent()
    // keeps 10 points free, so a button must be at least that much wider to show the title uncut.
    return {std::max(normal.width(), selected.width()), std::max(normal.height(), selected.height())};
}

void PZButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    // The clip is set before anything is drawn, so it rounds the face, icon and images alike.
    if (m_cornerRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(bounds, m_cornerRadius, m_cornerRadius);
        painter.setClipPath(clip);
    }
    const Look look = currentLook();

    // Nothing of the style's button is drawn, so a clear face leaves the button see-through.
    painter.fillRect(bounds, look.faceColor);

    const QString title = TitleText::displayTitle(text());
    const QSizeF measured = TitleText::measure(title, look.font);
    const double bw = bounds.width();
    const double bh = bounds.height();
    double tw = measured.width();
    const double th = measured.height();
    // For a title 56 wide, a button of 60 leaves 50 and starts it at 5; a button of 100 keeps all
    // 56 and starts it at 22.
    if (bw < tw + 10)
        tw = bw - 10;
    const double titleX = bounds.x() + (bw - tw) / 2;

    if (!icon().isNull()) {
        icon().paint(&painter, rect());
        TitleText::draw(painter, {titleX, (bh - th) / 2, tw, th}, title, look.font, look.textColor);
    } else if (!title.isEmpty() && !look.image.isNull()) {
        TitleText::draw(painter, {titleX, bh - th - 2, tw, th}, title, look.font, look.textColor);
        const QSizeF imageSize = look.image.deviceIndependentSize();
        const double w = m_imageWidth > 0 ? m_imageWidth : std::min(imageSize.width(), bw);
        // The height follows the image's proportions: a 48 x 24 image in a button 30 wide is drawn
        // 30 x 15 when no image width is set.
        const double h = imageSize.width() > 0 ? w * imageSize.height() / imageSize.width() : 0;
        painter.drawPixmap(QRectF(bounds.x() + (bw - w) / 2, 2, w, h), look.image, look.image.rect());
    } else if (!title.isEmpty()) {
        TitleText::draw(painter, {titleX, (bh - th) / 2 - 2, tw, th}, title, look.font, look.textColor);
    } else if (!look.image.isNull()) {
        // The size is in points, so a pixmap 64 pixels wide with a device pixel ratio of 2 takes
        // 32. The image width setting is not applied here.
        const QSizeF imageSize = look.image.deviceIndependentSize();
        painter.drawPixmap(QRectF(QPointF((bw - imageSize.width()) / 2, (bh - imageSize.height()) / 2), imageSize),
                           look.image, look.image.rect());
    }
}

void PZButton::enterEvent(QEnterEvent *event)
{
    QPushButton::enterEvent(event);
    m_mouseInSelf = true;
    update();
}

void PZButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    m_mouseInSelf = false;
    update();
}
