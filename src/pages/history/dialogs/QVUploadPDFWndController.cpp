/*
 * Asks a yes/no question and reports the choice as 1 or 0. showWithDefineCallback runs a prompt
 * that has no callback of its own, reads the recorded m_answer after showDialogWindow returns, and
 * only then calls back. An instance built with a callback has it called from answer(), straight
 * from the button handler. The check box writes its setting by itself, apart from the answer.
 */
#include "pages/history/dialogs/QVUploadPDFWndController.h"

#include "foundation/QVUserManager.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/ToolkitImages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

constexpr int kUploadPdfWidth = 440;
constexpr int kUploadPromptHeight = 54 + 130 + 70;

} // namespace

QVUploadPDFWndController::QVUploadPDFWndController(std::function<void(int)> callback, QWidget *parent)
    : QVDialogWindowController(parent)
    , m_tempCallback(std::move(callback))
{
    m_iconView = new QLabel(bodyView());
    m_question = new QLabel(bodyView());
    m_checkBox = new QCheckBox(bodyView());
    setDialogTitle(u"云服务"_s);
    setCancelTitle(u"否"_s);
    setDefineTitle(u"是"_s);
    setAutoCloseWithDefineButton(true);
    setDefineClickCallback([this] { answer(1); });
    // The close comes before the answer, so a callback given to the constructor runs after
    // windowModelClose.
    setCancelClickCallback([this] {
        windowModelClose();
        answer(0);
    });
    connect(m_checkBox, &QCheckBox::toggled, this, &QVUploadPDFWndController::uploadAlert);
}

void QVUploadPDFWndController::showWithDefineCallback(std::function<void(int)> callback)
{
    QVUploadPDFWndController prompt({});
    prompt.showDialogWindow();
    // The answer is given once the prompt has gone, so that the save it starts never runs
    // under an open prompt; a run ended some other way answers "no".
    if (callback)
        callback(prompt.m_answer.value_or(0));
}

void QVUploadPDFWndController::windowDidLoad()
{
    QVDialogWindowController::windowDidLoad();
    resize(kUploadPdfWidth, kUploadPromptHeight);
    m_iconView->setPixmap(pz_imageNamed(u"dialog_ask"_s).scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_question->setText(localizedString(u"是否将本次读取的数据上传到云平台?"_s));
    m_question->setWordWrap(true);
    m_question->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular14());
    m_checkBox->setText(localizedString(u"不再提示"_s));
    m_checkBox->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular12());
    auto *grid = new QGridLayout(bodyView());
    grid->setContentsMargins(36, 24, 36, 8);
    grid->setHorizontalSpacing(16);
    grid->addWidget(m_iconView, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(m_question, 0, 1);
    grid->addWidget(m_checkBox, 1, 1);
    grid->setColumnStretch(1, 1);
}

void QVUploadPDFWndController::uploadAlert(bool ticked)
{
    QVUserManager &settings = *QVUserManager::shareInstance();
    // The whole map is read, one key changed and the map written back, so the other settings keep
    // their values. The flag is inverted: ticked stores 0, unticked stores 1 again.
    QVariantMap map = settings.settingConfigMap();
    map.insert(u"showUploadAlert"_s, ticked ? 0 : 1);
    settings.setSettingConfigMap(map);
}

void QVUploadPDFWndController::answer(int value)
{
    // Only the first answer counts: after answer(1), a later answer(0) is dropped. The value is
    // stored before the callback runs, so a call from inside it is dropped too.
    if (m_answer)
        return;
    m_answer = value;
    if (m_tempCallback)
        m_tempCallback(value);
}
