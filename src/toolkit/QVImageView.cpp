/*
 * Shows a picture whose left-button press starts a system move of the whole window.
 */
#include "toolkit/QVImageView.h"

#include <QMouseEvent>
#include <QWindow>

QVImageView::QVImageView(QWidget *parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

void QVImageView::setWmimage(const QPixmap &image)
{
    m_wmimage = image;
    useImage();
}

void QVImageView::useImage()
{
    // A null image is stored but leaves the pixmap shown before.
    if (!m_wmimage.isNull())
        setPixmap(m_wmimage);
}

void QVImageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Without a native window handle, or when the platform refuses the move, the press goes on
        // to QLabel.
        if (QWindow *handle = window()->windowHandle(); handle && handle->startSystemMove()) {
            event->accept();
            return;
        }
    }
    QLabel::mousePressEvent(event);
}
