#pragma once

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QPixmap>

// The editable choice box (user names of the login window): a white rounded face with a
// 1-point "C6CFD3" border, the text leftPading in and the arrow image rightPading from the
// right, scaled to at most the height less 6 points. The text is edited in place, so it
// stops short of the arrow rather than running under it.
class QVComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit QVComboBox(QWidget *parent = nullptr);

    // Radius of the painted face; the border keeps its 5-point corners. Repaints.
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    double leftPading() const { return m_leftPading; }
    void setLeftPading(double padding);
    double rightPading() const { return m_rightPading; }
    void setRightPading(double padding);
    QColor normalBackgroundColor() const { return m_normalBackgroundColor; }
    void setNormalBackgroundColor(const QColor &color);
    QColor normalTextColor() const { return m_normalTextColor; }
    void setNormalTextColor(const QColor &color);
    QFont normalFont() const { return m_normalFont; }
    void setNormalFont(const QFont &font);
    // Invalid: disabled text uses normalTextColor.
    QColor disableTextColor() const { return m_disableTextColor; }
    void setDisableTextColor(const QColor &color);
    QPixmap rightImage() const { return m_rightImage; }
    void setRightImage(const QPixmap &image);

    QColor currentTextColor() const;
    QRectF rightImageRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyTextLook();
    void placeEditor();

    double m_cornerRadius = 5;
    double m_leftPading = 9;
    double m_rightPading = 6;
    QColor m_normalBackgroundColor;
    QColor m_normalTextColor;
    QFont m_normalFont;
    QColor m_disableTextColor;
    QPixmap m_rightImage;
};
