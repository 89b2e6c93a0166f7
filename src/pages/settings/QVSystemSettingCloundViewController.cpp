#include "pages/settings/QVSystemSettingCloundViewController.h"

#include "pages/settings/PreferenceForm.h"
#include "pages/settings/UserDefaults.h"
#include "toolkit/CaptionedRows.h"
#include "toolkit/CheckCaption.h"
#include "toolkit/FormFields.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/QVTextField.h"
#include "toolkit/ViewTag.h"
#include "cloud/CloudAddress.h"
#include "cloud/QVCloundUser.h"
#include "foundation/QVUserManager.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QValidator>

namespace {

const QString kIp = QStringLiteral("ip");
const QString kPort = QStringLiteral("port");
const QString kAuto = QStringLiteral("auto");
const QString kShowAD = QStringLiteral("showAD");
const QString kShowUploadAlert = QStringLiteral("showUploadAlert");

// The form's margins and gaps, as on the other preference tabs.
constexpr int kFormMargin = 20;
constexpr int kFormTopMargin = 24;
constexpr int kCaptionGap = 16;
constexpr int kRowGap = 12;
// The ask-before-upload box stands in under the manual choice.
constexpr int kAskIndent = 24;

QString entryText(const QVariant &entry, const QString &key)
{
    return entry.toMap().value(key).toString();
}

// Lets only a port that can be stored be typed: digits up to 65535. A zero can still be
// typed on the way to another number, and the page refuses it when it stores.
class PortValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &) const override
    {
        if (isAcceptableCloudPort(input))
            return Acceptable;
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
        if (!digits.match(input).hasMatch() || input.toInt() > 65535)
            return Invalid;
        return Intermediate;
    }
};

} // namespace

QVSystemSettingCloundViewController::QVSystemSettingCloundViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
    setTitle(QStringLiteral("云平台"));
    buildView();
}

void QVSystemSettingCloundViewController::buildView()
{
    // Captions beside their controls where the column has room, above them where it has
    // not; long captions of the check boxes wrap; the form scrolls where the tab is too low
    // for it. So the narrow column at 1024 x 768 and at scale 2 shows every text of every
    // language whole.
    QWidget *form = FormFields::makeVerticalScroll(this);
    auto *rows = new CaptionedRows(form, 0, kCaptionGap, kRowGap);
    rows->grid()->setContentsMargins(kFormMargin, kFormTopMargin, kFormMargin, kFormTopMargin);

    m_addressPopButton = new QVPopUpButton(form);
    FormFields::sizeField(m_addressPopButton, PreferenceForm::kFieldHeight, PreferenceForm::kFieldWidth,
                          PreferenceForm::kFieldMinimumWidth);
    m_addressLabel = PreferenceForm::note(form);
    m_addressLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_portTF = new QVTextField(form);
    PreferenceForm::sizeField(m_portTF);
    m_portTF->setValidator(new PortValidator(m_portTF));
    setViewTag(m_addressLabel, kLocalizationSkipTag);
    setViewTag(m_portTF, kLocalizationSkipTag);

    m_uploadAutoButton = new QRadioButton(QStringLiteral("自动上传"), form);
    m_uploadSelfButton = new QRadioButton(QStringLiteral("手动上传"), form);
    m_upAlertBtn = new QCheckBox(form);
    m_showADBtn = new QCheckBox(form);
    setViewTag(m_showADBtn, kShowADTag);
    setViewTag(m_uploadAutoButton, kUploadAutoTag);
    setViewTag(m_uploadSelfButton, kUploadSelfTag);
    setViewTag(m_upAlertBtn, kUploadAlertTag);
    for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{m_uploadAutoButton, m_uploadSelfButton,
                                                                             m_upAlertBtn, m_showADBtn}) {
        button->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular14());
        // The page sets the states itself: the two radios are not a Qt exclusive group.
        button->setAutoExclusive(false);
    }

    // The server and, under it, its address.
    auto *server = new QWidget(form);
    auto *serverColumn = new QVBoxLayout(server);
    serverColumn->setContentsMargins(0, 0, 0, 0);
    serverColumn->setSpacing(kRowGap);
    serverColumn->addWidget(m_addressPopButton, 0, Qt::AlignLeft);
    serverColumn->addWidget(m_addressLabel);

    // One choice a line: side by side, two long translations do not fit the narrow column.
    auto *modes = new QWidget(form);
    auto *modesColumn = new QVBoxLayout(modes);
    modesColumn->setContentsMargins(0, 0, 0, 0);
    modesColumn->setSpacing(kRowGap);
    modesColumn->addWidget(m_uploadAutoButton, 0, Qt::AlignLeft);
    modesColumn->addWidget(m_uploadSelfButton, 0, Qt::AlignLeft);
    m_upAlertRow = CheckCaption::row(m_upAlertBtn, QStringLiteral("上传前询问"), modes);
    m_upAlertRow->setContentsMargins(kAskIndent, 0, 0, 0);
    modesColumn->addWidget(m_upAlertRow);

    // Each caption level with the first line of its controls: a field's middle, or the top of
    // a list of choices.
    rows->setCaptionAlignment(Qt::AlignLeft | Qt::AlignTop);
    const auto fieldCaption = [form](const QString &text) {
        QLabel *caption = PreferenceForm::caption(text, form);
        caption->setMinimumHeight(PreferenceForm::kFieldHeight);
        return caption;
    };
    rows->addRow(fieldCaption(QStringLiteral("云服务器")), server);
    rows->addRow(fieldCaption(QStringLiteral("端口")), m_portTF);
    rows->addRow(PreferenceForm::caption(QStringLiteral("数据上传"), form), modes);
    rows->addRow(PreferenceForm::caption(QStringLiteral("广告"), form),
                 CheckCaption::row(m_showADBtn, QStringLiteral("在账户菜单中显示广告"), form));

    connect(m_addressPopButton, &QComboBox::activated, this, [this] { handlePopBtn(); });
    connect(m_uploadAutoButton, &QAbstractButton::clicked, this, [this] { uploadSettings(m_uploadAutoButton); });
    connect(m_uploadSelfButton, &QAbstractButton::clicked, this, [this] { uploadSettings(m_uploadSelfButton); });
    connect(m_upAlertBtn, &QAbstractButton::clicked, this, [this] { changeAlert(m_upAlertBtn); });
    connect(m_showADBtn, &QAbstractButton::clicked, this, [this] {
        m_showAD = m_showADBtn->isChecked();
        storeAtOnce();
    });
}

void QVSystemSettingCloundViewController::viewWillAppear()
{
    QVBaseViewController::viewWillAppear();
    loadSetting();
}

void QVSystemSettingCloundViewController::loadSetting()
{
    m_filled = true;
    const QVariantMap settings = QVUserManager::shareInstance()->settingConfigMap();
    m_isAuto = settings.value(kAuto).toBool();
    m_showUploadAlert = m_isAuto ? false : settings.value(kShowUploadAlert).toBool();
    m_showAD = settings.value(kShowAD).toBool();
    m_showADBtn->setChecked(m_showAD);
    applyUploadMode();
    m_portTF->setText(settings.value(kPort).toString());

    const QVariantList servers = QVUserManager::shareInstance()->cloudSetupArray();
    const QString ip = settings.value(kIp).toString();
    const QSignalBlocker blocker(m_addressPopButton);
    m_addressPopButton->clear();
    int selected = 0;
    for (int i = 0; i < servers.size(); ++i) {
        m_addressPopButton->addItem(entryText(servers.at(i), QStringLiteral("title")));
        if (entryText(servers.at(i), QStringLiteral("value")) == ip) {
            selected = i;
            m_addressLabel->setText(ip);
        }
    }
    if (selected == 0) {
        // Without a server list the stored address stays as it is.
        m_addressLabel->setText(servers.isEmpty() ? ip : entryText(servers.first(), QStringLiteral("value")));
    }
    m_addressPopButton->setCurrentIndex(servers.isEmpty() ? -1 : selected);
    // Never narrower than the longest server title in the interface language.
    FormFields::fitChoices(this);
}

void QVSystemSettingCloundViewController::applyUploadMode()
{
    m_uploadAutoButton->setChecked(m_isAuto);
    m_uploadSelfButton->setChecked(!m_isAuto);
    m_upAlertBtn->setChecked(m_showUploadAlert);
    // Asking before an upload only means something for manual upload.
    m_upAlertRow->setVisible(!m_isAuto);
}

void QVSystemSettingCloundViewController::handlePopBtn()
{
    const QVariantList servers = QVUserManager::shareInstance()->cloudSetupArray();
    const int index = m_addressPopButton->currentIndex();
    if (index < 0 || index >= servers.size())
        return;
    const QString address = entryText(servers.at(index), QStringLiteral("value"));
    m_addressLabel->setText(address);
    // The session gets the address together with its port and base address, when stored.
    storeAtOnce();
}

void QVSystemSettingCloundViewController::uploadSettings(QAbstractButton *sender)
{
    const int tag = viewTag(sender);
    if (tag == kUploadAutoTag) {
        m_isAuto = true;
        m_showUploadAlert = false;
    } else if (tag == kUploadSelfTag) {
        m_isAuto = false;
        m_showUploadAlert = false;
    } else {
        return;
    }
    applyUploadMode();
    storeAtOnce();
}

void QVSystemSettingCloundViewController::changeAlert(QAbstractButton *sender)
{
    if (viewTag(sender) == kUploadAlertTag)
        m_showUploadAlert = !m_showUploadAlert;
    m_upAlertBtn->setChecked(m_showUploadAlert);
    storeAtOnce();
}

void QVSystemSettingCloundViewController::storeAtOnce()
{
    // A change that cannot be stored must not stay on screen as if it were: the refusal
    // names the reason, and the controls go back to what is stored.
    if (!saveConfigWithAlert(true))
        loadSetting();
}

void QVSystemSettingCloundViewController::refuse(bool alert, const QString &message)
{
    if (alert)
        QVAlertWndController::showInfoMessage(message);
}

bool QVSystemSettingCloundViewController::saveConfigWithAlert(bool alert)
{
    // A Save from another tab before this one ever showed stores the stored settings, not
    // empty fields.
    if (!m_filled)
        loadSetting();
    const QString address = m_addressLabel->text();
    const QString port = m_portTF->text();
    if (!isAcceptableCloudPort(port)) {
        refuse(alert, localizedString(QStringLiteral("端口必须是1到65535之间的整数")));
        return false;
    }
    const std::optional<QString> baseUrl = cloudBaseUrl(address, port);
    if (!baseUrl) {
        refuse(alert, localizedFormat(QStringLiteral("云服务器地址无效:%@"), {address}));
        return false;
    }

    QVariantMap settings = QVUserManager::shareInstance()->settingConfigMap();
    settings.insert(kIp, address);
    settings.insert(kPort, port);
    settings.insert(kAuto, m_isAuto);
    settings.insert(kShowAD, m_showAD);
    settings.insert(kShowUploadAlert, m_showUploadAlert);
    if (!QVUserManager::shareInstance()->setSettingConfigMap(settings)) {
        refuse(alert, userDefaultsWriteFailureMessage());
        return false;
    }

    QVCloundUser *session = QVCloundUser::sharedClient();
    session->setAddressIp(address);
    session->setPort(port);
    session->setBaseUrl(*baseUrl);
    return true;
}
