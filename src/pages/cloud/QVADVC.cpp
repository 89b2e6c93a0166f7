/*
 * Fetches an advert as soon as the panel is built and fills the panel in as the answers arrive.
 * getAd() sets the title and detail address, then passes the picture address to downloadImg(),
 * whose result showPicture() draws. Whichever step ends the run emits pictureSettled, provided the
 * panel still exists. The check box works apart from this and only writes the stored choice.
 */
#include "pages/cloud/QVADVC.h"

#include "cloud/CloudAdvert.h"
#include "foundation/QVUserManager.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/cloud/QVCloundUserVC.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/OrvHud.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The category itself is defined in QVModifyPasswordVC.cpp; this only makes it known here.
Q_DECLARE_LOGGING_CATEGORY(lcCloudPages)

namespace {

const QString kAdvertShowKey = u"showAD"_s;

} // namespace

QVADVC::QVADVC(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"advertPanel"_s);
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 4);
    layout->setSpacing(4);
    // The panel's title is a single blank until the advert names itself.
    m_titleLabel = new QLabel(u" "_s, this);
    m_titleLabel->setFont(OMBFontManeger::sharedInstance().fontPingfangMedium12());
    m_titleLabel->setWordWrap(true);
    layout->addWidget(m_titleLabel);
    m_imageV = new QLabel(this);
    m_imageV->setFixedSize(kPictureWidth, kPictureHeight);
    m_imageV->setAlignment(Qt::AlignCenter);
    m_imageV->setStyleSheet(u"background: #F4F6F9; border-radius: 4px;"_s);
    layout->addWidget(m_imageV);
    m_showBtn = new QCheckBox(localizedString(u"不再显示"_s), this);
    // A child widget takes over its parent's cursor, so the box needs its own to avoid the panel's
    // hand.
    m_showBtn->setCursor(Qt::ArrowCursor);
    m_showBtn->setStyleSheet(u"QCheckBox { color: #666666; }"_s);
    // The box means "do not show" while the stored flag means "show", hence the negation here and
    // in btnAction().
    m_showBtn->setChecked(!QVUserManager::shareInstance()->settingConfigMap().value(kAdvertShowKey).toBool());
    // clicked, unlike toggled, is not emitted by setChecked(), so putting the box back in
    // btnAction() does not call it again.
    connect(m_showBtn, &QCheckBox::clicked, this, [this] { btnAction(); });
    layout->addWidget(m_showBtn);
    getAd();
}

void QVADVC::getAd()
{
    // The reply can come after the pop-over has closed and taken the panel with it; the guarded
    // pointer is then null and the reply is dropped.
    QPointer<QVADVC> self(this);
    CloudAdvert::getAd([self](const CloudAdvert::Reply &reply) {
        if (!self)
            return;
        if (reply.failure) {
            qCWarning(lcCloudPages).noquote() << "the advert request failed:" << *reply.failure;
            // A redirect carries its own text for the user; other failures get the general message
            // and leave their detail to the log.
            OrvHud::showError(reply.redirected ? *reply.failure : localizedString(u"请求失败"_s), self, 1);
            emit self->pictureSettled();
            return;
        }
        if (reply.refusal) {
            OrvHud::showError(localizedString(*reply.refusal), self, 1);
            emit self->pictureSettled();
            return;
        }
        // With failure and refusal both handled above, the advert is taken to be present from here
        // on.
        self->m_titleLabel->setText(reply.advert->title.isEmpty() ? u" "_s : reply.advert->title);
        self->m_detailUrl = reply.advert->detailUrl;
        self->downloadImg(reply.advert->pictureUrl);
    });
}

void QVADVC::downloadImg(const QUrl &pictureUrl)
{
    QPointer<QVADVC> self(this);
    CloudAdvert::downloadImg(pictureUrl, [self, pictureUrl](const QString &path, const std::optional<CloudError> &) {
        if (!self)
            return;
        // A failed download shows the picture stored by an earlier one, if any.
        self->showPicture(path.isEmpty() ? CloudAdvert::picturePath(pictureUrl) : path);
        emit self->pictureSettled();
    });
}

void QVADVC::showPicture(const QString &path)
{
    // Also turns away an empty path. On each early return the label and m_shownPicture keep their
    // previous values.
    if (!QFileInfo(path).isFile())
        return;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        qCWarning(lcCloudPages).noquote() << "the advert picture" << path << "cannot be shown:" << reader.errorString();
        return;
    }
    // Scaling goes to device pixels and the pixmap is then marked with the ratio, which keeps it
    // sharp at the same size on screen. At ratio 2 the picture is fitted into 480 x 200 pixels and
    // drawn within 240 x 100.
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(
        image.scaled(QSize(kPictureWidth, kPictureHeight) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    m_imageV->setPixmap(pixmap);
    m_shownPicture = path;
}

void QVADVC::btnAction()
{
    QVUserManager *settings = QVUserManager::shareInstance();
    // The whole map is read, changed and written back, so the other settings in it survive.
    QVariantMap map = settings->settingConfigMap();
    map.insert(kAdvertShowKey, !m_showBtn->isChecked());
    if (!settings->setSettingConfigMap(map)) {
        qCWarning(lcCloudPages) << "the advert choice could not be stored";
        // Nothing was stored, so the box returns to the state that matches the settings.
        m_showBtn->setChecked(!m_showBtn->isChecked());
        OrvHud::showError(localizedString(u"保存失败"_s), this, 1);
    }
}

void QVADVC::mouseDown()
{
    if (!m_detailUrl.isValid() || m_detailUrl.isEmpty())
        return;
    // Address and owner are copied before the pop-over closes, because closing it may destroy this
    // panel. The delayed call uses only these copies.
    const QUrl url = m_detailUrl;
    QWidget *host = window();
    QPointer<QWidget> owner = host->parentWidget() ? host->parentWidget()->window() : host;
    // Inside the pop-over the pop-over goes first; the page opens once the click is handled.
    if (host->windowFlags().testFlag(Qt::Popup))
        host->close();
    // The timer is tied to the application object rather than the panel, so it still fires when
    // the panel is gone.
    QTimer::singleShot(0, qApp, [owner, url] {
        auto *page = new QVCloundUserVC(owner);
        page->setNoTitle(true);
        page->setUrl(url);
        page->present();
    });
}

void QVADVC::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        mouseDown();
        return;
    }
    QFrame::mousePressEvent(event);
}
