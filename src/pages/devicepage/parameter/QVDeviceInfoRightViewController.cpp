/*
 * Shows a data set's settings as text lines and leads from the firmware line into the upgrade
 * dialogs. setDevice works out the upgrade offer, the captions and the values, and reloadTable
 * then writes them into cells that are reused from one data set to the next. showInHistoryStatus
 * overwrites the values in place, so it has to run after they are built and before reloadTable. An
 * upgrade runs from upgradeButtonClicked through a confirmed notice and a delay to
 * updateFWWithURL, and both methods look up the connected logger afresh.
 */
#include "pages/devicepage/parameter/QVDeviceInfoRightViewController.h"

#include "devices/DeviceConfig.h"
#include "foundation/AuditCodes.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/UserRights.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/rights/RightGate.h"
#include "frame/services/ConnectedLogger.h"
#include "frame/services/ShellServices.h"
#include "pages/devicepage/parameter/ParameterRows.h"
#include "pages/devicepage/parameter/QVUpgradeCell.h"
#include "toolkit/ColorConvert.h"
#include "toolkit/PZCustomFont.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/ViewTag.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QVDeviceInfoRightViewController::QVDeviceInfoRightViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
    // The view must exist before setDevice, which creates cells inside m_lines and adds them to
    // its layout.
    buildView();
    setDevice(nullptr);
}

QVDeviceInfoRightViewController::~QVDeviceInfoRightViewController()
{
    // The observer registered in viewDidLoad captures this, so it must be gone before the object
    // is.
    NotificationCenter::sharedInstance().removeObserver(this);
}

void QVDeviceInfoRightViewController::buildView()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    auto *head = new QHBoxLayout;
    m_titleLabel = new QLabel(u"参数信息"_s, this);
    m_titleLabel->setFont(pz_pingfangMediumFontWithSize(16));
    QPalette colours = m_titleLabel->palette();
    colours.setColor(QPalette::WindowText, colorWithStringForMac(u"1B1B2B"_s, 1.0));
    m_titleLabel->setPalette(colours);
    head->addWidget(m_titleLabel, 1);
    m_gobackButtpn = new QVCustomButton(u"返回"_s, this);
    m_gobackButtpn->setFixedSize(68, 28);
    m_gobackButtpn->setCustomState(QVCustomButton::kPrimary);
    m_gobackButtpn->hide();
    head->addWidget(m_gobackButtpn);
    column->addLayout(head);

    // The lines hold the logger's own texts (trip description, serial names): the page's
    // translation walk leaves them alone; their captions are translated when built.
    m_lines = new QWidget(this);
    setViewTag(m_lines, kLocalizationSkipTag);
    m_linesLayout = new QVBoxLayout(m_lines);
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    m_linesLayout->setSpacing(0);
    column->addWidget(m_lines);
    // The stretch takes the spare height and keeps the lines together at the top.
    column->addStretch(1);
}

void QVDeviceInfoRightViewController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    // setShowHistory may have run before the view loaded, so the button's visibility is taken from
    // the flag again.
    m_gobackButtpn->setVisible(m_showHistory);
    m_gobackButtpn->setCustomState(QVCustomButton::kPrimary);
    m_gobackButtpn->setClickCallback([] { NotificationCenter::sharedInstance().post(QString(NotificationName::GoBackHistory)); });
    NotificationCenter::sharedInstance().observe(QString(NotificationName::SystemSettingChange), this,
                                                 [this](const Notification &) { settingChange(); });
}

void QVDeviceInfoRightViewController::setDevice(DevicePtr device)
{
    // A firmware is offered only to the logger plugged in now, never to a stored data set.
    const DevicePtr logger = ConnectedLogger::behind(device.get());
    // The version goes as the number it is (a one-decimal text would call 1.25 and 1.2 the
    // same); a logger that gave none is offered nothing.
    const std::optional<double> version = logger && logger->config ? logger->config->FirmwareVer : std::nullopt;
    // The order of the tests matters: the logger and its version are checked before they are
    // dereferenced, and the firmware list before it is called. Nine significant digits keep 1.25
    // as "1.25", while 2.0 goes out as "2". reloadTable reads the flag, so it has to be settled
    // first.
    m_showUpgradeButton = logger && version && ShellServices::shared().firmwareList &&
                          ShellServices::shared().firmwareList->readDeviceListJSONFile(
                              logger->deviceName().value_or(QString()), QString::number(*version, 'g', 9));
    QVBaseViewController::setDevice(device);
    m_dataArray = ParameterRows::captions(device.get());
    // Asked for without history mode even when that is on; showInHistoryStatus puts the dashes in
    // afterwards.
    m_dataDic = ParameterRows::values(device.get(), false);
    showInHistoryStatus();
    reloadTable();
}

void QVDeviceInfoRightViewController::setShowHistory(bool showHistory)
{
    m_showHistory = showHistory;
    m_gobackButtpn->setVisible(showHistory);
    showInHistoryStatus();
    reloadTable();
}

// The dashes replace the texts in m_dataDic itself, so the real values return only when setDevice
// builds them again.
void QVDeviceInfoRightViewController::showInHistoryStatus()
{
    if (!m_showHistory)
        return;
    // Two passes are needed: the hash also holds captions of other layouts, and some listed
    // captions may have no entry yet.
    for (auto it = m_dataDic.begin(); it != m_dataDic.end(); ++it)
        it.value() = u"--"_s;
    for (const QString &caption : m_dataArray)
        m_dataDic.insert(caption, u"--"_s);
}

void QVDeviceInfoRightViewController::settingChange()
{
    // Running the whole of setDevice again translates the captions anew and reformats the values,
    // so both follow the changed settings.
    setDevice(device());
}

void QVDeviceInfoRightViewController::reloadTable()
{
    // Cells are only ever added. After a change from seventeen lines to ten, the last seven stay
    // in the list and are hidden below, ready for a longer layout.
    while (m_cells.size() < m_dataArray.size()) {
        auto *cell = new QVUpgradeCell(m_lines);
        cell->setButtonTitle(localizedString(u"升级"_s));
        QPointer<QVDeviceInfoRightViewController> self(this);
        cell->button()->setClickCallback([self] {
            if (self)
                self->upgradeButtonClicked();
        });
        m_linesLayout->addWidget(cell);
        m_cells.append(cell);
    }
    // The firmware line sits at a different row in each layout, so it is found by its translated
    // caption.
    const QString firmware = localizedString(u"固件版本"_s);
    for (qsizetype row = 0; row < m_cells.size(); ++row) {
        QVUpgradeCell *cell = m_cells.at(row);
        cell->setVisible(row < m_dataArray.size());
        if (row >= m_dataArray.size())
            continue;
        const QString &caption = m_dataArray.at(row);
        // The last line is the one allowed to wrap, and this is decided anew on each reload
        // because a reused cell may have been last before.
        cell->setText(caption + u": "_s + ParameterRows::valueFor(m_dataDic, caption), row == m_dataArray.size() - 1);
        cell->button()->setVisible(caption == firmware && m_showUpgradeButton);
    }
}

QList<QVUpgradeCell *> QVDeviceInfoRightViewController::cells() const
{
    // Leaves out the hidden surplus cells, so the result matches m_dataArray row for row.
    return m_cells.mid(0, m_dataArray.size());
}

void QVDeviceInfoRightViewController::upgradeButtonClicked()
{
    // Looked up at the click, since the logger may have been unplugged after setDevice made the
    // offer. The rights gate stands last in the test and is asked only when there is a logger and
    // a firmware list to act on.
    const DevicePtr logger = ConnectedLogger::behind(device().get());
    FirmwareList *firmware = ShellServices::shared().firmwareList.get();
    if (!logger || !firmware
        || !RightGate::allows(UserRights::AuthorityConfigureDevice,
                              {AuditOperation::FirmwareUpgrade, AuditCategory::Device}))
        return;
    const QVariantMap detail = firmware->readDeviceDetailDict(logger->deviceName().value_or(QString()));
    const QString url = detail.value(u"url"_s).toString();
    // The panel can be destroyed while the notice is open or during the delay. The callbacks
    // therefore hold a guarded pointer and test it before the download starts.
    QPointer<QVDeviceInfoRightViewController> self(this);
    firmware->showUpgradeNotice(this, detail, [self, url] {
        QTimer::singleShot(kDownloadDelayMs, self, [self, url] {
            if (self)
                self->updateFWWithURL(url);
        });
    });
}

void QVDeviceInfoRightViewController::updateFWWithURL(const QString &url)
{
    // The logger may have been unplugged since the notice was confirmed.
    const DevicePtr logger = ConnectedLogger::behind(device().get());
    FirmwareList *firmware = ShellServices::shared().firmwareList.get();
    if (!logger || !firmware)
        return;
    firmware->showUpgradeDownload(this, url, logger);
}
