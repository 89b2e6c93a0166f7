#pragma once

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QPixmap>

// The choice field of the settings pages: a flat rounded face ("F4F4F9", 5-point corners, a
// 0.5-point "C6CFD3" border) with the current item's title leftPading from the left and the
// arrow image rightPading from the right; the open list is Qt's own, its items translated
// when shown. Enabled and disabled differ only in the title colour. The title is translated
// when drawn and shown on one line; its width is limited by the left margin only, so a
// long title runs under the arrow.
class QVPopUpButton : public QComboBox
{
    Q_OBJECT
public:
    explicit QVPopUpButton(QWidget *parent = nullptr);

    // Radius of the painted face; the outer border keeps the 5-point corners it got at
    // creation. Repaints at once.
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    double leftPading() const { return m_leftPading; }
    void setLeftPading(double padding);
    double rightPading() const { return m_rightPading; }
    void setRightPading(double padding);
    QColor normalBackgroundColor() const { return m_normalBackgroundColor; }
    void setNormalBackgroundColor(const QColor &color);
    // Kept for owners; the face is the same in both states.
    QColor disableBackgroundColor() const { return m_disableBackgroundColor; }
    void setDisableBackgroundColor(const QColor &color) { m_disableBackgroundColor = color; }
    QColor normalTextColor() const { return m_normalTextColor; }
    void setNormalTextColor(const QColor &color) { m_normalTextColor = color; }
    // Invalid: a disabled title uses normalTextColor.
    QColor disableTextColor() const { return m_disableTextColor; }
    void setDisableTextColor(const QColor &color);
    QFont normalFont() const { return m_normalFont; }
    void setNormalFont(const QFont &font) { m_normalFont = font; }
    QPixmap rightImage() const { return m_rightImage; }
    void setRightImage(const QPixmap &image) { m_rightImage = image; }

    // The title colour of the current state.
    QColor currentTextColor() const;
    // Where the arrow is drawn: at most the height less 6 points, aspect kept, centred.
    QRectF rightImageRect() const;
    // Where the title is drawn.
    QRectF titleRect() const;

    // The items for diagnostics: " 0: A\n 1: B\n".
    QString description() const;

    // Outer border of the face.
    static constexpr double kBorderWidth = 0.5;
    static constexpr double kBorderRadius = 5;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_cornerRadius = 5;
    double m_leftPading = 10;
    double m_rightPading = 16;
    QColor m_normalBackgroundColor;
    QColor m_disableBackgroundColor;
    QColor m_normalTextColor;
    QColor m_disableTextColor;
    QFont m_normalFont;
    QPixmap m_rightImage;
};
