#pragma once

#include <QLabel>
#include <QPixmap>

// An image that moves its window when dragged (the picture of a borderless login window).
// The image comes from wmimage, applied when it is set.
class QVImageView : public QLabel
{
    Q_OBJECT
public:
    explicit QVImageView(QWidget *parent = nullptr);

    QPixmap wmimage() const { return m_wmimage; }
    void setWmimage(const QPixmap &image);
    static constexpr bool mouseDownCanMoveWindow() { return true; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void useImage();

    QPixmap m_wmimage;
};
