#pragma once

#include <QFrame>
#include <QUrl>

class QCheckBox;
class QLabel;

// The platform's advert at the foot of the cloud account pop-over: its title and picture;
// a click opens its detail page in the program's web page window. The check box ("不再显示")
// switches the advert off for the next pop-overs ("showAD" of the cloud settings, which the
// cloud settings page switches on again).
class QVADVC : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kPictureWidth = 240;
    static constexpr int kPictureHeight = 100;

    // Asks for the advert at once.
    explicit QVADVC(QWidget *parent = nullptr);

    QLabel *imageV() const { return m_imageV; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QCheckBox *showBtn() const { return m_showBtn; }
    QUrl detailUrl() const { return m_detailUrl; }
    // The file the picture shows from; empty while none is shown.
    QString shownPicture() const { return m_shownPicture; }

    void getAd();
    void downloadImg(const QUrl &pictureUrl);
    // The check box's action: "showAD" = not checked.
    void btnAction();
    // A click on the panel: the detail page, when the advert has one.
    void mouseDown();

signals:
    // The picture is shown (or the attempt to show one ended).
    void pictureSettled();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void showPicture(const QString &path);

    QLabel *m_titleLabel = nullptr;
    QLabel *m_imageV = nullptr;
    QCheckBox *m_showBtn = nullptr;
    QUrl m_detailUrl;
    QString m_shownPicture;
};
