#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPushButton>

#include <optional>

// The general custom-drawn button of toolbars and tab strips. Its whole face is painted
// from per-look resources: the selected look shows while the button is enabled and either
// selected or hovered, the normal look otherwise (a disabled button draws its title in
// disableTextColor). Pressing has no look of its own. Unset resources fall back to
// fontPingfangRegular12, mainTextColor and a clear face.
//
// Layout of the face: the button's own icon, when set, fills it with the title centred on
// top; a title with a state image puts the image 2 points from the top and the title 2
// points from the bottom; a title alone sits 2 points above the centre; an image alone is
// centred at its own size. Titles are translated when drawn, on one line, cut to the width
// less 10 points with an ellipsis.
class PZButton : public QPushButton
{
    Q_OBJECT
public:
    // What one paint uses.
    struct Look
    {
        QFont font;
        QColor textColor;
        QPixmap image;
        QColor faceColor;
    };

    explicit PZButton(QWidget *parent = nullptr);
    explicit PZButton(const QString &title, QWidget *parent = nullptr);

    bool selected() const { return m_selected; }
    // Repaints at once.
    void setSelected(bool selected);
    // Maintained from the mouse entering and leaving.
    bool mouseInSelf() const { return m_mouseInSelf; }

    qint32 index() const { return m_index; }
    void setIndex(qint32 index) { m_index = index; }
    // Kept for the owner's layout; the drawing does not use it.
    double imageAndTextDistance() const { return m_imageAndTextDistance; }
    void setImageAndTextDistance(double distance) { m_imageAndTextDistance = distance; }
    // Radius of the rounded clip of the face; 0 means no clip. Shows at the next paint.
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }

    // An invalid colour, null pixmap or absent font means "none".
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }
    QColor selectedBackgroundColor() const { return m_selectedBackgroundColor; }
    void setSelectedBackgroundColor(const QColor &color) { m_selectedBackgroundColor = color; }
    QPixmap norImage() const { return m_norImage; }
    void setNorImage(const QPixmap &image) { m_norImage = image; }
    QPixmap selectedImage() const { return m_selectedImage; }
    void setSelectedImage(const QPixmap &image) { m_selectedImage = image; }
    QColor normalTextColor() const { return m_normalTextColor; }
    void setNormalTextColor(const QColor &color) { m_normalTextColor = color; }
    QColor selectedTextColor() const { return m_selectedTextColor; }
    void setSelectedTextColor(const QColor &color) { m_selectedTextColor = color; }
    QColor disableTextColor() const { return m_disableTextColor; }
    void setDisableTextColor(const QColor &color) { m_disableTextColor = color; }
    std::optional<QFont> normalFont() const { return m_normalFont; }
    void setNormalFont(std::optional<QFont> font) { m_normalFont = std::move(font); }
    std::optional<QFont> selectedFont() const { return m_selectedFont; }
    void setSelectedFont(std::optional<QFont> font) { m_selectedFont = std::move(font); }
    // Width of the drawn state image when positive; otherwise the image's own width, at
    // most the button's.
    double imageWidth() const { return m_imageWidth; }
    void setImageWidth(double width) { m_imageWidth = width; }

    // The resources of the look the next paint uses.
    Look currentLook() const;
    // The size of the translated one-line title in the widest of the normal and selected
    // looks, so that a width fitted to it holds the title in every state; not limited in
    // width.
    QSizeF titleSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setup();
    Look lookFor(bool selectedLook, bool enabled) const;

    bool m_selected = false;
    bool m_mouseInSelf = false;
    qint32 m_index = 0;
    double m_imageAndTextDistance = 0;
    double m_cornerRadius = 0;
    QColor m_backgroundColor;
    QColor m_selectedBackgroundColor;
    QPixmap m_norImage;
    QPixmap m_selectedImage;
    QColor m_normalTextColor;
    QColor m_selectedTextColor;
    QColor m_disableTextColor;
    std::optional<QFont> m_normalFont;
    std::optional<QFont> m_selectedFont;
    double m_imageWidth = 0;
};
