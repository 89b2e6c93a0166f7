/*
 * Hosts the parameter forms for the current logger and carries their values to the logger, to
 * template files and back. The logger's type picks a USB or serial pair of forms, made on first
 * need and reused; loading, saving, templates and presets all go through that pair. Saving runs in
 * stages: checks, a question, a copy of the settings filled by the forms, an asynchronous write,
 * and a report of its outcome. m_saving spans the write and keeps a second save from starting.
 * Without a logger the page shows a picture instead of its columns.
 */
#include "pages/devicesetting/QVDeviceSettingViewController.h"

#include "foundation/AuditCodes.h"
#include "pages/devicesetting/firmware/FirmwareFileUpgrade.h"
#include "pages/devicesetting/QVDeviceSettingRightViewController.h"
#include "pages/devicesetting/presets/PresetConversion.h"
#include "pages/devicesetting/presets/QVCategoryApplicationWndControllerController.h"
#include "pages/devicesetting/presets/picker/PresetPickerDialog.h"
#include "pages/devicesetting/serial/QVDeviceSettingMoreViewController.h"
#include "pages/devicesetting/usb/QVUSBDeviceSettingMoreViewController.h"
#include "pages/devicesetting/save/DaylightSavingShift.h"
#include "pages/devicesetting/save/SettingsWriter.h"
#include "pages/devicesetting/templates/ParameterTemplate.h"
#include "pages/devicesetting/timezone/QVTimeZoneSelectWndController.h"
#include "pages/devicesetting/usb/UsbTimeZone.h"
#include "frame/operator/QVCenterContainerViewController.h"
#include "frame/operator/QVLeftContainerViewController.h"
#include "frame/operator/QVRightContainerViewaController.h"
#include "frame/rights/RightGate.h"
#include "devices/DeviceConfig.h"
#include "devices/com/ComDevice.h"
#include "devices/comToUsb/ComToUsbDevice.h"
#include "devices/statistics/DeviceStatistics.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/Constants.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/QVUserManager.h"
#include "foundation/UserRights.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "toolkit/HudOverlay.h"
#include "toolkit/OrvHud.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/PZView.h"
#include "toolkit/FileDialogs.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/ToolkitImages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

Q_LOGGING_CATEGORY(lcSettingsPage, "corvane.settings.page")

using namespace Qt::StringLiterals;

namespace {

constexpr int kButtonWidth = 120;
constexpr int kSettingsPageButtonHeight = 38;

// None stands both for no logger and for a logger of a family that has no forms.
enum class Transport { None, Serial, Usb };

// Decides by the object's class, not by any setting. Callers get None instead of an error and tell
// the user themselves where that is needed.
Transport transportOf(const DevicePtr &device)
{
    if (!device)
        return Transport::None;
    // The bridged family speaks the serial protocol over a USB bridge: serial forms.
    if (dynamic_cast<ComDevice *>(device.get()) || dynamic_cast<ComToUsbDevice *>(device.get()))
        return Transport::Serial;
    // Tested after the serial families, so an object that matched one of those keeps the serial
    // forms.
    if (dynamic_cast<UsbDevice *>(device.get()))
        return Transport::Usb;
    return Transport::None;
}

void showUnknownDeviceType()
{
    QVAlertWndController::showInfoMessage(localizedString(u"设备类型未识别!"_s));
}

// Puts the reason on a line of its own, and adds no empty line when there is none.
QString withReason(const QString &message, const QString &reason)
{
    return reason.isEmpty() ? message : message + u"\n"_s + reason;
}

// Records the logger holds that were never read here (continuous configuration skips the
// read, a read may have been cancelled): a settings write may clear them.
bool hasUnreadRecords(const Device &device)
{
    // With no statistics, or no count in them, nothing can be said about unread records and no
    // warning is given.
    if (!device.statistics || !device.statistics->RecordCount)
        return false;
    // A count of 500 with 200 records in the list gives true; 500 with 500 gives false.
    return *device.statistics->RecordCount > device.RecordList.size();
}

} // namespace

// Delegates with the standard form factories; the other constructor lets a caller supply its own.
QVDeviceSettingViewController::QVDeviceSettingViewController(QWidget *parent)
    : QVDeviceSettingViewController(makeUsbSettingForms, makeSerialSettingForms, parent)
{
}

QVDeviceSettingViewController::QVDeviceSettingViewController(FormPairFactory usbForms, FormPairFactory serialForms,
                                                             QWidget *parent)
    : QVOperatorBaseViewController(parent)
    , m_usbFactory(std::move(usbForms))
    , m_serialFactory(std::move(serialForms))
{
    // The USB advanced form's time-zone button opens this page's picker.
    UsbTimeZone::setPicker([](QWidget *, const QString &current, std::function<void(const UsbTimeZone::Choice &)> done) {
        // Adapts the dialog's optional results to a Choice. The callback is moved into the lambda
        // because the dialog may answer after this function has returned.
        QVTimeZoneSelectWndController::showWithDefineSelect(
            current, [done = std::move(done)](std::optional<int> hours, std::optional<int> minutes,
                                              std::optional<QString> description) {
                UsbTimeZone::Choice choice;
                // A part the dialog leaves out keeps the default that Choice gives it.
                if (hours)
                    choice.hourIndex = *hours;
                if (minutes)
                    choice.minutes = *minutes;
                choice.text = description.value_or(QString());
                done(choice);
            });
    });
}

QVDeviceSettingViewController::~QVDeviceSettingViewController() = default;

// ---- layout -----------------------------------------------------------------------------

void QVDeviceSettingViewController::setupView()
{
    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(kColumnSpacing, kColumnSpacing, kColumnSpacing, kColumnSpacing);
    columns->setSpacing(kColumnSpacing);
    // Both side columns have a fixed width, so the centre column, added with stretch 1, takes all
    // the change when the window is resized.
    leftContainerVC()->setFixedWidth(kSideColumnWidth);
    rightContainerVC()->setFixedWidth(kSideColumnWidth);

    // The centre column: the forms above, the button bar below.
    auto *middle = new QVBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(kColumnSpacing);
    middle->addWidget(centerContainerVC(), 1);
    m_buttonView = new PZView(this);
    m_buttonView->setBackgroundColor(PZColorManager::sharedManager().containerBackgroundColor());
    m_buttonView->setCornerRadius(8);
    m_buttonView->setFixedHeight(kButtonBarHeight);
    auto *bar = new QHBoxLayout(m_buttonView);
    bar->setContentsMargins(35, 0, 35, 0);
    bar->setSpacing(20);
    m_importButton = new QVCustomButton(u"导入模板"_s, m_buttonView);
    m_exportButton = new QVCustomButton(u"导出模板"_s, m_buttonView);
    m_saveButton = new QVCustomButton(u"保存"_s, m_buttonView);
    for (QVCustomButton *button : {m_importButton, m_exportButton, m_saveButton})
        button->setFixedSize(kButtonWidth, kSettingsPageButtonHeight);
    bar->addStretch();
    bar->addWidget(m_importButton);
    bar->addWidget(m_exportButton);
    bar->addWidget(m_saveButton);
    middle->addWidget(m_buttonView);

    columns->addWidget(leftContainerVC());
    columns->addLayout(middle, 1);
    columns->addWidget(rightContainerVC());
}

void QVDeviceSettingViewController::viewDidLoad()
{
    // The base class loads first. The logger may have been set before this point, which is why
    // updateWithDeviceType is called below with the stored one.
    QVOperatorBaseViewController::viewDidLoad();
    m_saveButton->setCustomState(QVCustomButton::kPrimary);

    auto *right = new QVBoxLayout(rightContainerVC());
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(rightVC());

    // The picture is in no layout and shares the page's area with the columns, so it is raised
    // above them and centred by placeImageView.
    imageView()->raise();
    updateWithDeviceType(device());
    addActions();
}

void QVDeviceSettingViewController::resizeEvent(QResizeEvent *event)
{
    QVOperatorBaseViewController::resizeEvent(event);
    placeImageView();
}

void QVDeviceSettingViewController::placeImageView()
{
    // A resize can arrive before the picture has been made; imageView places it once it exists.
    if (!m_imageView)
        return;
    m_imageView->adjustSize();
    // A label 300 wide on a page 1000 wide goes to x = 350.
    m_imageView->move((width() - m_imageView->width()) / 2, (height() - m_imageView->height()) / 2);
}

// Creates the label on first use, so callers need not care whether the view has finished loading.
QLabel *QVDeviceSettingViewController::imageView()
{
    if (!m_imageView) {
        m_imageView = new QLabel(this);
        m_imageView->setAlignment(Qt::AlignCenter);
        const bool zh = LocalizedStringManager::sharedInstance()->languageZh();
        // For other languages the picture's name itself goes through the translation table, which
        // lets a language name its own picture.
        m_imageView->setPixmap(pz_imageNamed(zh ? u"编组 7"_s : localizedString(u"组11"_s)));
        placeImageView();
    }
    return m_imageView;
}

QVDeviceSettingRightViewController *QVDeviceSettingViewController::rightVC()
{
    // Created on first request, with the right container as its parent; viewDidLoad then puts it
    // into that container's layout.
    if (!m_rightVC)
        m_rightVC = new QVDeviceSettingRightViewController(rightContainerVC());
    return m_rightVC;
}

QVDeviceSettingFormPair QVDeviceSettingViewController::usbForms()
{
    // An empty basic form means the pair has not been made. Later calls return the same two forms,
    // so switching between loggers of one transport reuses them.
    if (!m_usbForms.basic)
        m_usbForms = m_usbFactory(this);
    return m_usbForms;
}

QVDeviceSettingFormPair QVDeviceSettingViewController::serialForms()
{
    if (!m_serialForms.basic)
        m_serialForms = m_serialFactory(this);
    return m_serialForms;
}

// Returns an empty pair for no logger or an unknown type; callers test the basic form before using
// either one.
QVDeviceSettingFormPair QVDeviceSettingViewController::formsFor(const DevicePtr &device)
{
    switch (transportOf(device)) {
    case Transport::Serial: return serialForms();
    case Transport::Usb: return usbForms();
    case Transport::None: break;
    }
    return {};
}

void QVDeviceSettingViewController::addActions()
{
    // The callbacks hold a guarded pointer, which turns null when the page is destroyed, so a late
    // click does nothing.
    QPointer<QVDeviceSettingViewController> page(this);
    m_saveButton->setClickCallback([page] {
        if (page)
            page->saveConfig();
    });
    m_importButton->setClickCallback([page] {
        if (page)
            page->importTemplate();
    });
    m_exportButton->setClickCallback([page] {
        if (page)
            page->exportTemplate();
    });
    rightVC()->categoryButton()->setClickCallback([page] {
        if (page)
            page->showCategoryChooser();
    });
    rightVC()->deviceUpdateButton()->setClickCallback([page] {
        if (page)
            page->updateDevice();
    });
}

// ---- device -----------------------------------------------------------------------------

void QVDeviceSettingViewController::setDevice(DevicePtr device)
{
    QVOperatorBaseViewController::setDevice(device);
    // Before the view has loaded the logger is only stored by the base class; viewDidLoad applies
    // it once the containers are laid out.
    if (isDidLoad())
        updateWithDeviceType(device);
}

void QVDeviceSettingViewController::updateWithDeviceType(const DevicePtr &device)
{
    const bool present = device != nullptr;
    leftContainerVC()->setVisible(present);
    centerContainerVC()->setVisible(present);
    rightContainerVC()->setVisible(present);
    if (m_buttonView)
        m_buttonView->setVisible(present);
    // The picture and the columns exclude each other: one is shown exactly when the other is
    // hidden.
    imageView()->setVisible(!present);

    const QVDeviceSettingFormPair forms = formsFor(device);
    if (!forms.basic || !forms.advanced)
        return; // the forms keep the logger they had

    QVCenterContainerViewController *center = centerContainerVC();
    // The tabs are replaced only when the pair differs, so moving between two loggers of one
    // transport keeps the existing tabs.
    if (center->tabVCArray() != QList<QVBaseViewController *>{forms.basic, forms.advanced}) {
        center->setTabVCArray({forms.basic, forms.advanced});
        center->setTitlesArray({localizedString(forms.basic->title()), localizedString(forms.advanced->title())});
    }
    // Both forms' widgets exist before either is given the logger or its partner: each
    // form reaches controls on the other.
    forms.basic->loadViewIfNeeded();
    forms.advanced->loadViewIfNeeded();
    forms.basic->setDevice(device);
    forms.advanced->setDevice(device);
    // Partners are linked last, when both forms already hold the same logger.
    forms.basic->linkPartner(forms.advanced);
    forms.advanced->linkPartner(forms.basic);
    // The advanced tab first and then the basic one, so the basic tab is in front.
    center->pzTabView()->selectAtIndex(1, true);
    center->pzTabView()->selectAtIndex(0, true);
}

// Puts settings into both forms and sends nothing to the logger. False means there were no forms
// to fill and the user has been told.
bool QVDeviceSettingViewController::loadConfig(const DeviceConfig &config)
{
    const QVDeviceSettingFormPair forms = formsFor(device());
    if (!forms.basic) {
        showUnknownDeviceType();
        return false;
    }
    forms.basic->loadConfig(config);
    forms.advanced->loadConfig(config);
    return true;
}

// The counterpart of loadConfig: each form writes its own part into the same object, the basic one
// first. On false the object is untouched.
bool QVDeviceSettingViewController::getConfig(DeviceConfig &config)
{
    const QVDeviceSettingFormPair forms = formsFor(device());
    if (!forms.basic) {
        showUnknownDeviceType();
        return false;
    }
    forms.basic->genConfig(config);
    forms.advanced->genConfig(config);
    return true;
}

// ---- saving -----------------------------------------------------------------------------

void QVDeviceSettingViewController::saveConfig()
{
    // Set when the write starts and cleared in writeFinished, so a click during a running write is
    // ignored.
    if (m_saving)
        return;
    if (!RightGate::allows(UserRights::AuthorityConfigureDevice,
                           {AuditOperation::ConfigureDevice, AuditCategory::Data}))
        return;
    // Taken once, so the checks and the wording of the question concern the same logger.
    const DevicePtr logger = device();
    if (!logger || !logger->isConnecting) {
        QVAlertWndController::showInfoMessage(localizedString(u"设备已断开连接"_s));
        return;
    }
    const QVDeviceSettingFormPair forms = formsFor(logger);
    if (!forms.basic) {
        showUnknownDeviceType();
        return;
    }
    // The advanced form is not checked when the basic one refuses, so the user deals with one form
    // at a time.
    if (!forms.basic->checkConfig() || !forms.advanced->checkConfig())
        return;

    // The answer is kept for the callback, so what happens on confirmation matches the question
    // that was shown.
    const bool hasRecords = !logger->RecordList.isEmpty();
    QString question = localizedString(hasRecords ? u"是否保存数据并设置参数"_s : u"是否设置参数"_s);
    // The warning goes in front of either question: a logger with 500 records and none read gets
    // the warning followed by the plain question.
    if (hasUnreadRecords(*logger))
        question = localizedString(u"记录仪上还有未读取的数据,设置参数可能会清除这些数据。"_s) + u"\n"_s + question;
    QPointer<QVDeviceSettingViewController> page(this);
    QVAlertWndController::showWithTitle(
        u"保存设置"_s, question, u"取消"_s, {}, u"确认"_s,
        [page, hasRecords] {
            // Asked again: the question may have waited through a re-login by somebody
            // without the right.
            if (!page
                || !RightGate::allows(UserRights::AuthorityConfigureDevice,
                                      {AuditOperation::ConfigureDevice, AuditCategory::Data}))
                return;
            // Posted before the write begins, because the write may clear the records on the
            // logger.
            if (hasRecords)
                NotificationCenter::sharedInstance().post(QString(NotificationName::SaveData));
            page->didSaveConfig();
        },
        QVAlertWndController::kQuestion);
}

void QVDeviceSettingViewController::didSaveConfig()
{
    // Fetched again, since the page may have been given another logger while the question was
    // open.
    const DevicePtr logger = device();
    const QVDeviceSettingFormPair forms = formsFor(logger);
    // A logger with forms is not null, so testing the forms first is what allows its config to be
    // looked at.
    if (!forms.basic || !logger->config) {
        showUnknownDeviceType();
        return;
    }
    // The forms write into a copy: the logger object keeps its settings until the logger
    // has taken the new ones.
    DeviceConfig settings = *logger->config;
    forms.basic->genConfig(settings);
    forms.advanced->genConfig(settings);
    // Runs after both forms have written, so it works on the values just entered, and on the copy
    // alone.
    DaylightSavingShift::apply(settings, DaylightSavingShift::storedOption(),
                               QVUserManager::shareInstance()->isSyncLocalTimeZone());

    // Set before the writer starts, so that a result reported during the start call clears the
    // flag and does not have it set again afterwards.
    m_saving = true;
    m_busy = OrvHud::showLoading(localizedString(u"正在设置参数..."_s), window());
    QPointer<QVDeviceSettingViewController> page(this);
    // The callback keeps its own logger and settings, so the result is reported for what was
    // written even if the page has moved to another logger.
    const SettingsWriter::Cancel cancel =
        SettingsWriter::start(logger, settings, this, [page, logger, settings](const SettingsWriter::Outcome &outcome) {
            if (page)
                page->writeFinished(logger, settings, outcome);
        });
    // The overlay stays, saying it is cancelling, until the write has stopped and handed
    // the logger's stream back: what happened is told then, and nothing else reaches the
    // logger meanwhile.
    if (m_busy)
        m_busy->setCancel(cancel, localizedString(u"正在取消"_s));
}

// Ends a write in one of three ways: cancelled, failed or done. Each tells the user and emits
// saveFinished once; logging, flags and refreshes after success happen only in the last.
void QVDeviceSettingViewController::writeFinished(const DevicePtr &logger, const DeviceConfig &written,
                                                  const SettingsWriter::Outcome &outcome)
{
    if (m_busy) {
        m_busy->hideOverlay();
        m_busy = nullptr;
    }
    // Cleared before any message or signal goes out, so a receiver of saveFinished can start the
    // next save.
    m_saving = false;
    const bool ok = outcome.ok;
    const QString message = ok ? outcome.notice : outcome.error;
    // Tested before ok, so a cancelled write is reported as cancelled whatever else the outcome
    // says.
    if (outcome.cancelled) {
        // What went out cannot be taken back: the logger may hold some or all of it, so the
        // page neither says the settings failed and the logger is as it was, nor that they
        // were set. Its settings are what a new read shows.
        qCWarning(lcSettingsPage).noquote() << "settings write cancelled by the user;"
                                            << (outcome.changeSent ? "settings had gone out" : "nothing had gone out")
                                            << message;
        QVAlertWndController::showInfoMessage(localizedString(
            outcome.changeSent ? u"已取消等待。参数已经发往记录仪，记录仪可能已经接受了其中部分或全部参数；请重新读取记录仪，查看它现在的参数。"_s
                               : u"已取消。没有参数发往记录仪，记录仪的参数没有改变。"_s));
        emit saveFinished(false);
        return;
    }
    if (!ok) {
        // A write that broke off after some of it went out may have left part of it in the
        // logger: the page says so, and never that the logger is as it was.
        qCWarning(lcSettingsPage).noquote() << "the logger did not take the settings;"
                                            << (outcome.changeSent ? "settings had gone out:" : "nothing had gone out:")
                                            << message;
        const QString state = localizedString(
            outcome.changeSent ? u"部分参数已经发往记录仪，记录仪可能已经接受了其中一些；请重新读取记录仪，查看它现在的参数。"_s
                               : u"没有参数发往记录仪，记录仪的参数没有改变。"_s);
        QVAlertWndController::showInfoMessage(
            withReason(localizedString(u"参数设置失败"_s) + u"\n"_s + state, message));
        emit saveFinished(false);
        return;
    }
    // Reached only after success; a cancelled or failed write leaves the flag as it was.
    logger->isReadShadowData = false;
    if (!logger->isAutoDisconnect())
        NotificationCenter::sharedInstance().post(QString(NotificationName::ReloadData));
    const QString name = logger->deviceName().value_or(QString());
    // The entry uses the settings that were written, not the logger object's. Missing calibration
    // values are recorded as 0.0, giving "CT=0.0,CH=0.0".
    Constants::addLog(AuditOperation::ConfigureDevice, AuditCategory::Data,
                      localizedFormat(u"%@配置记录仪参数,序列号=%@,CT=%0.1f,CH=%0.1f"_s,
                                      {name, written.Serial.value_or(QString()), written.CalibrationTemp.value_or(0.0),
                                       written.CalibrationHumi.value_or(0.0)}));
    // A write that kept fields the page could not show says so.
    QVAlertWndController::showInfoMessage(withReason(localizedString(u"参数设置成功"_s), message));
    QPointer<QVDeviceSettingViewController> page(this);
    // The page is the timer's context, so the timer is dropped if the page is destroyed before the
    // delay ends.
    QTimer::singleShot(m_refreshDelayMs, this, [page] {
        // The logger is looked up when the timer fires, not when it is set. With none shown an
        // empty Device is sent, so receivers do not get a null pointer.
        const DevicePtr shown = page && page->device() ? page->device() : std::make_shared<Device>();
        NotificationCenter::sharedInstance().post(
            QString(NotificationName::RefreshData), {},
            {{u"config"_s, u"YES"_s}, {u"device"_s, QVariant::fromValue(shown)}});
    });
    // Emitted before the delayed refresh, so a receiver must not expect RefreshData to have been
    // posted yet.
    emit saveFinished(true);
}

// ---- templates --------------------------------------------------------------------------

void QVDeviceSettingViewController::setTemplatePathChoosers(SavePathChooser save, OpenPathChooser open)
{
    // An empty function brings back the file dialogs, since the choosers are tested before each
    // use.
    m_savePathChooser = std::move(save);
    m_openPathChooser = std::move(open);
}

QString QVDeviceSettingViewController::chooseSavePath(const QString &proposedName)
{
    // The path from an installed chooser is used exactly as returned; the extension is added only
    // to paths from the dialog.
    if (m_savePathChooser)
        return m_savePathChooser(proposedName);
    QString path = FileDialogs::askSavePath(window(), FileDialogKind::SettingsTemplate, QString(),
                                            proposedName + u"."_s + ParameterTemplate::kExtension,
                                            u"*."_s + ParameterTemplate::kExtension);
    // An empty path means the dialog was cancelled and has to stay empty, or the extension alone
    // would become a file name. The comparison ignores case, so an upper-case extension is not
    // doubled.
    if (!path.isEmpty() && !path.endsWith(u"."_s + ParameterTemplate::kExtension, Qt::CaseInsensitive))
        path += u"."_s + ParameterTemplate::kExtension;
    return path;
}

QString QVDeviceSettingViewController::chooseOpenPath()
{
    if (m_openPathChooser)
        return m_openPathChooser();
    return FileDialogs::askOpenPath(window(), FileDialogKind::SettingsTemplate, QString(),
                                    u"*."_s + ParameterTemplate::kExtension);
}

void QVDeviceSettingViewController::exportTemplate()
{
    const DevicePtr logger = device();
    if (!logger)
        return;
    // The path is asked for first; cancelling there leaves the forms unread and shows no message.
    const QString path = chooseSavePath(ParameterTemplate::proposedFileName(*logger));
    if (path.isEmpty())
        return;
    // Starts from an empty configuration, unlike a save, which starts from the logger's own: the
    // template holds what the forms write and no other field of this logger.
    DeviceConfig settings;
    // getConfig has already told the user why it failed, so nothing is added here.
    if (!getConfig(settings))
        return;
    QString error;
    if (!ParameterTemplate::write(path, settings, &error)) {
        QVAlertWndController::showInfoMessage(withReason(localizedString(u"模板保存失败"_s), error));
        return;
    }
    QVAlertWndController::showInfoMessage(localizedString(u"模板保存成功"_s));
}

void QVDeviceSettingViewController::importTemplate()
{
    if (!device())
        return;
    const QString path = chooseOpenPath();
    if (path.isEmpty())
        return;
    QString error;
    // The file is read completely before the forms are touched, so a refused template leaves their
    // entries as they were.
    const std::optional<DeviceConfig> settings = ParameterTemplate::read(path, &error);
    if (!settings) {
        // The exact reason goes to the log, while the user sees a general message about the
        // format.
        qCWarning(lcSettingsPage).noquote() << "template refused:" << error;
        QVAlertWndController::showInfoMessage(localizedString(u"模板文件格式不正确"_s));
        return;
    }
    // Success is announced only when the forms took the settings; otherwise loadConfig has shown
    // its own message. The logger receives them with the next save.
    if (loadConfig(*settings))
        QVAlertWndController::showInfoMessage(localizedString(u"模板导入成功"_s));
}

// ---- firmware ---------------------------------------------------------------------------

void QVDeviceSettingViewController::updateDevice()
{
    // Made on first use and kept, so later runs go through the same object, which the page owns as
    // its parent.
    if (!m_firmwareUpgrade)
        m_firmwareUpgrade = new FirmwareFileUpgrade(this);
    m_firmwareUpgrade->run(this, device());
}

// ---- industry presets -------------------------------------------------------------------

void QVDeviceSettingViewController::showCategoryChooser()
{
    QPointer<QVDeviceSettingViewController> page(this);
    // The chooser can end with an item, which is applied, with none, which changes nothing, or
    // with a request for the other preset picker.
    QVCategoryApplicationWndControllerController::showWithDefineCallback(
        [page](const std::optional<QVItemModel> &item) {
            if (page && item)
                page->applicationCategoryConfig(*item);
        },
        {},
        [page] {
            if (page)
                page->showSidebarPresetPicker();
        });
}

void QVDeviceSettingViewController::showSidebarPresetPicker()
{
    QPointer<QVDeviceSettingViewController> page(this);
    // The picker gets the unit in force as it opens; applicationPresetChoice compares again when
    // the choice comes back.
    PresetPickerDialog::present(window(), presetFormShowsFahrenheit(), [page](const PresetChoice &choice) {
        if (page)
            page->applicationPresetChoice(choice);
    });
}

void QVDeviceSettingViewController::applicationCategoryConfig(const QVItemModel &item)
{
    // Converts the chooser's item to the picker's format, so both routes share one way of applying
    // a preset.
    applicationPresetChoice(presetChoiceFrom(item, presetFormShowsFahrenheit()));
}

bool QVDeviceSettingViewController::presetFormShowsFahrenheit()
{
    const QVDeviceSettingFormPair forms = formsFor(device());
    // The cast of a null form gives null, so without a logger both tests fail and the answer is
    // Celsius.
    if (const auto *more = qobject_cast<QVUSBDeviceSettingMoreViewController *>(forms.advanced))
        return more->showsFahrenheit();
    if (const auto *more = qobject_cast<QVDeviceSettingMoreViewController *>(forms.advanced))
        return more->showsFahrenheit();
    return false;
}

void QVDeviceSettingViewController::applicationPresetChoice(PresetChoice choice)
{
    // The unit may have changed while a picker was open: the limits follow the form.
    const bool fahrenheit = presetFormShowsFahrenheit();
    // Limits already in the form's unit pass through unchanged and unrounded.
    if (choice.fahrenheit != fahrenheit) {
        const auto convert = [fahrenheit](double value) {
            const double converted = fahrenheit ? value * 9.0 / 5.0 + 32.0 : (value - 32.0) * 5.0 / 9.0;
            // Rounded to one decimal: 8 becomes 46.4 and 46.4 comes back as 8.0, while 100
            // Fahrenheit becomes 37.8.
            return std::round(converted * 10.0) / 10.0;
        };
        choice.lowerLimit = convert(choice.lowerLimit);
        choice.upperLimit = convert(choice.upperLimit);
        // The unit is updated along with the limits, so the preset built from this choice does not
        // describe converted numbers in the old unit.
        choice.fahrenheit = fahrenheit;
    }
    const QVDeviceSettingFormPair forms = formsFor(device());
    // The class of the basic form decides which kind of preset is built. The preset is handed to
    // that form and not written to the logger.
    if (auto *usb = qobject_cast<QVUSBDeviceSettingBaseViewController *>(forms.basic)) {
        usb->applicationCategoryConfig(usbPresetFrom(choice));
        return;
    }
    if (auto *serial = qobject_cast<QVDeviceSettingBaseViewController *>(forms.basic)) {
        serial->applicationCategoryConfig(serialPresetFrom(choice));
        return;
    }
    // Reached when there are no forms, or when the basic form is of neither known class.
    showUnknownDeviceType();
}
