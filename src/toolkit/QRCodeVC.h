#pragma once

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

// Shows a text (typically an address) as a QR code filling its image view. The picture is
// made once, when the view first shows, at the image view's size then; later changes of
// the text or the size do not redraw it. While the view is shown its window cannot be
// resized; when it hides the window can be resized again.
//
// The controller lays out an image view of its own over its whole area; an owner may put
// another in its place with setImageView before the view first shows.
class QRCodeVC : public QWidget
{
    Q_OBJECT
public:
    explicit QRCodeVC(QWidget *parent = nullptr);

    // The text to encode; none after creation.
    std::optional<QString> qrcodeURL() const { return m_qrcodeURL; }
    void setQrcodeURL(std::optional<QString> text) { m_qrcodeURL = std::move(text); }

    QLabel *imageView() const { return m_imageView; }
    void setImageView(QLabel *imageView) { m_imageView = imageView; }

    QString title() const { return m_title; }
    bool isViewLoaded() const { return m_viewLoaded; }

protected:
    virtual void viewDidLoad();
    virtual void viewDidAppear();
    virtual void viewDidDisappear();
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    std::optional<QString> m_qrcodeURL;
    QPointer<QLabel> m_imageView;
    QString m_title;
    bool m_viewLoaded = false;
    // The window's size limits before the view fixed them.
    QPointer<QWidget> m_fixedWindow;
    QSize m_windowMinimum;
    QSize m_windowMaximum;
};
