/*
 * Asks the calibration server about the serial number of the last logger read and turns the reply
 * into button state, a details window and a download. A finished read and a click take the same
 * path, through queryCertificateUploadInterfacebySerial() into handleReply(); a flag copied into
 * the request tells them apart and decides whether the user sees messages and the window. The
 * window's download callback leads back here, to downloadCERWithSerial_number(). Replies may come
 * after the lookup is gone, so the callbacks that use it hold a QPointer and test it first.
 */
#include "frame/status/certificate/CalibrationCertificateLookup.h"

#include "cloud/CloudError.h"
#include "cloud/CloudHosts.h"
#include "cloud/QVNet.h"
#include "devices/DeviceConfig.h"
#include "devices/MyTool.h"
#include "foundation/collections/TRWSafeJson.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/status/certificate/QVCalibrationCerWindownVC.h"
#include "frame/status/certificate/QVDataLogCerModel.h"
#include "toolkit/DesktopOpening.h"
#include "toolkit/OrvHud.h"
#include "toolkit/QVAlertWndController.h"

#include <QFile>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcCertificate, "corvane.certificate")

namespace {

// The host is captured as a QPointer, so a failure message raised after the widget was destroyed
// gets a null parent and not a dangling one.
CalibrationCertificateLookup::Presenter defaultPresenter(const QPointer<QWidget> &host)
{
    CalibrationCertificateLookup::Presenter presenter;
    presenter.showRequestFailed = [host](const QString &message) { OrvHud::showError(message, host ? host->window() : nullptr, 1.0); };
    presenter.showDownloaded = [](const QString &filePath) {
        const QString message = QStringLiteral("%1:%2").arg(localizedString(QStringLiteral("请查看")), filePath);
        QVAlertWndController::showWarningWithTitle(localizedString(QStringLiteral("下载完成")), QStringLiteral("查看"),
                                                   QStringLiteral("取消"), message, [filePath] {
                                                       DesktopOpening::openLocalPath(filePath, QStringLiteral("无法打开文件"));
                                                   });
    };
    presenter.showDownloadFailed = [](const QString &message) {
        QVAlertWndController::showErrorWithTitle(localizedString(QStringLiteral("下载失败")), message, {});
    };
    return presenter;
}

} // namespace

// defaultPresenter() reads m_host, which works because m_host is declared before m_presenter and
// members are initialised in the order of declaration.
CalibrationCertificateLookup::CalibrationCertificateLookup(QWidget *host, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_presenter(defaultPresenter(m_host))
{
}

CalibrationCertificateLookup::~CalibrationCertificateLookup()
{
    // The window was created with the host's window, or null, as its parent, so it does not go
    // with this object by itself. If it was never made, the pointer is null and the delete does
    // nothing.
    delete m_caliCeWC;
}

void CalibrationCertificateLookup::setPresenter(Presenter presenter)
{
    // Members left empty in the new presenter take the default, so a caller can replace a single
    // message. Without this, calling an empty std::function would throw.
    const Presenter fallback = defaultPresenter(m_host);
    m_presenter = std::move(presenter);
    if (!m_presenter.showRequestFailed)
        m_presenter.showRequestFailed = fallback.showRequestFailed;
    if (!m_presenter.showDownloaded)
        m_presenter.showDownloaded = fallback.showDownloaded;
    if (!m_presenter.showDownloadFailed)
        m_presenter.showDownloadFailed = fallback.showDownloadFailed;
}

QVCalibrationCerWindownVC *CalibrationCertificateLookup::caliCeWC()
{
    // Made on first use, so the parent is the host's top-level window as it is at that moment.
    if (!m_caliCeWC)
        m_caliCeWC = new QVCalibrationCerWindownVC(m_host ? m_host->window() : nullptr);
    return m_caliCeWC;
}

QString CalibrationCertificateLookup::currentSerial() const
{
    // Empty stands for no logger, no configuration or a blank serial, and callers then send no
    // query. handleReply() compares with this trimmed form, so the reply to a query started with
    // surrounding blanks would be dropped.
    if (!m_device || !m_device->config)
        return QString();
    return m_device->config->Serial.value_or(QString()).trimmed();
}

bool CalibrationCertificateLookup::buttonVisible() const
{
    return m_device && MyTool::isHDQ6GPro(*m_device) && m_showViewCalibraCerButton;
}

void CalibrationCertificateLookup::deviceConnect(const DevicePtr &device)
{
    // A certificate found for the previous logger says nothing about this one.
    if (device != m_device) {
        m_showViewCalibraCerButton = false;
        m_hasRecord = false;
    }
    // Set before the query below, since currentSerial() reads the serial from it.
    m_device = device;
    m_buttonEnabled = true;
    // Makes the lookup below count as automatic, so its failure stays silent. A query already on
    // its way keeps its own copy of the flag.
    m_hasClickViewCalibraCerButton = false;
    emit buttonChanged();
    if (!device || !MyTool::isHDQ6GPro(*device))
        return;
    const QString serial = currentSerial();
    if (!serial.isEmpty())
        queryCertificateUploadInterfacebySerial(serial);
}

void CalibrationCertificateLookup::deviceDisconnected()
{
    // Only the first unplug emits the signal. The device and the certificate flags stay, so a
    // reply still under way for this logger is handled.
    if (!m_buttonEnabled)
        return;
    m_buttonEnabled = false;
    emit buttonChanged();
}

void CalibrationCertificateLookup::buttonClicked()
{
    if (!m_buttonEnabled)
        return;
    const QString serial = currentSerial();
    if (serial.isEmpty())
        return;
    // Has to come before the query, which copies the flag. It stays set until the next
    // deviceConnect().
    m_hasClickViewCalibraCerButton = true;
    queryCertificateUploadInterfacebySerial(serial);
}

void CalibrationCertificateLookup::queryCertificateUploadInterfacebySerial(const QString &serial)
{
    QString base = CloudHosts::shared().calibrationBase();
    // The path added below starts with a slash, so a base ending in "//" loses both and the joined
    // address has exactly one.
    while (base.endsWith(u'/'))
        base.chop(1);
    QJsonObject body{{QStringLiteral("tableName"), tableName()}};
    // Only a null serial leaves the field out; an empty one that is not null is sent as an empty
    // text.
    if (!serial.isNull())
        body.insert(QStringLiteral("serialNumber"), serial);
    // Copied now because a read that finishes before the reply resets the member.
    const bool userAsked = m_hasClickViewCalibraCerButton;
    QPointer<CalibrationCertificateLookup> self(this);
    // A count and not a flag, because a click can start a second query while the first is still
    // running.
    ++m_queriesRunning;
    QVNet::POSTJSON(base + QStringLiteral("/api/DataLog/Query"), body,
                    [self, serial, userAsked](bool ok, const QJsonValue &reply, const std::optional<CloudError> &error) {
                        if (!self)
                            return;
                        // Handling the reply may show the modal window, during which the lookup
                        // can be destroyed; hence the second test before the count goes down.
                        // isQuerying() stays true until that window has closed.
                        self->handleReply(serial, userAsked, ok, reply, error);
                        if (self)
                            --self->m_queriesRunning;
                    });
}

void CalibrationCertificateLookup::handleReply(const QString &serial, bool userAsked, bool ok, const QJsonValue &reply,
                                               const std::optional<CloudError> &error)
{
    // A reply about a logger that is no longer shown changes nothing.
    if (serial != currentSerial())
        return;
    if (!ok) {
        qCInfo(lcCertificate).noquote() << "certificate query failed:" << (error ? error->message : QString());
        if (userAsked) {
            // A redirected query says where the server sent it: "request failed" would hide it.
            const QString message = error && error->kind == CloudError::Kind::Redirected
                                        ? error->message
                                        : trw_stringValueForKey(reply.toObject(), QStringLiteral("message")).value_or(QString());
            // A reply that is not an object reads as an empty one, so the message is then empty
            // and the general text takes its place.
            m_presenter.showRequestFailed(message.isEmpty() ? localizedString(QStringLiteral("请求失败")) : message);
        }
        return;
    }
    const QJsonObject object = reply.toObject();
    qCDebug(lcCertificate) << "resultObject:" << object;
    const QString state = trw_stringValueForKey(object, QStringLiteral("state")).value_or(QStringLiteral("fail"));
    if (state == QLatin1String("success")) {
        const QJsonObject data = trw_dictionaryValueForKey(object, QStringLiteral("data")).value_or(QJsonObject());
        // A successful reply with empty data hides the button and ends here, even after a click.
        // Another state leaves the button as it was and, for a click, goes on to the record found
        // earlier.
        m_showViewCalibraCerButton = !data.isEmpty();
        emit buttonChanged();
        if (!userAsked || data.isEmpty())
            return;
        // The window copies model and device into its labels when it is shown, so both must be set
        // before that. m_hasRecord notes that the window has something to show.
        caliCeWC()->setModel(QVDataLogCerModel::fromData(data));
        caliCeWC()->setDevice(m_device);
        m_hasRecord = true;
    } else if (!userAsked) {
        return;
    }
    // An earlier record of this logger is shown again when the server gave none now.
    if (!m_hasRecord)
        return;
    QPointer<CalibrationCertificateLookup> self(this);
    caliCeWC()->setDownCB([self](const QString &serialNumber) {
        if (self)
            self->downloadCERWithSerial_number(serialNumber);
    });
    caliCeWC()->showCalibrationCerWindow();
}

void CalibrationCertificateLookup::downloadCERWithSerial_number(const QString &serial)
{
    const QString path = QVNet::certificatePath(serial);
    // Must be asked before the download starts: afterwards a file at this path could be the new
    // one, and the failure message could not tell whether an older certificate was there.
    const bool hadCertificate = QFile::exists(path);
    QPointer<CalibrationCertificateLookup> self(this);
    QVNet::downloadCertificateWithURL(
        CloudHosts::shared().calibrationBase(), tableName(), serial,
        [](double fraction) { qCDebug(lcCertificate, "下载进度:%f", fraction); },
        [self, path, hadCertificate](const QString &filePath, const std::optional<CloudError> &error) {
            if (!self)
                return;
            // A missing path counts as a failure even without an error; the message then has an
            // empty reason.
            if (!error && !filePath.isEmpty()) {
                self->m_presenter.showDownloaded(filePath);
                return;
            }
            QString message = localizedString(QStringLiteral("证书下载失败：%1")).arg(error ? error->message : QString());
            if (hadCertificate)
                message += QLatin1Char('\n') + localizedString(QStringLiteral("已保存的证书保持不变：%1")).arg(path);
            self->m_presenter.showDownloadFailed(message);
        });
}
