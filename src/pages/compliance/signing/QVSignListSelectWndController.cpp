/*
 * Lets an authorised signer pick one of their assigned meanings and signs one data set with it.
 * showWithUser runs the dialog and reads m_signed once the window has gone; in between,
 * loadMeanings fills the list and signData checks the authorisation again before it stores the
 * signature. m_labelList and the table's model are filled together in one order, so a selected row
 * number is also the index of the stored meaning. Signing, refusal and cancel all end in
 * windowModelClose, which gives up the authorisation.
 */
#include "pages/compliance/signing/QVSignListSelectWndController.h"

#include "foundation/Constants.h"
#include "foundation/PlainText.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/compliance/SignMeanings.h"
#include "frame/compliance/SignatureRecords.h"
#include "frame/compliance/SignerAuthorisation.h"
#include "frame/rights/RightGate.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVTableView.h"
#include "toolkit/ViewTag.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLoggingCategory>
#include <QStringListModel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcSigning, "corvane.compliance.signing")

namespace {

constexpr int kSignSelectWidth = 440;
constexpr int kSignSelectHeight = 54 + 260 + 70;
constexpr int kSignSelectMeaningRowHeight = 21;
constexpr int kMeaningIndent = 4;

} // namespace

QVSignListSelectWndController::QVSignListSelectWndController(const SystemUser &user, const QString &logid,
                                                             const QByteArray &readingDigest, QWidget *parent)
    : QVDialogWindowController(parent)
    , m_user(user)
    , m_logid(logid)
    , m_readingDigest(readingDigest)
{
    // Taken while the dialog is built, so that signData can have the authorisation checked against
    // the account logged in at that moment. With nobody logged in the name stays empty.
    if (const std::optional<SystemUser> current = Constants::getInstance()->currentUser())
        m_sessionUser = current->username;
    m_model = new QStringListModel(this);
    m_signTableView = new QVTableView(bodyView());
    m_userNameLabel = new QLabel(bodyView());
    setDialogTitle(u"数字签名"_s);
    setCancelTitle(u"取消"_s);
    setDefineTitle(u"确定"_s);
    // Confirming must not close the window by itself: signData keeps it open when no meaning is
    // chosen or storing fails, so that the signer can try again.
    setAutoCloseWithDefineButton(false);
    setDefineClickCallback([this] { signData(); });
    setCancelClickCallback([this] { cancelSign(); });
}

bool QVSignListSelectWndController::showWithUser(const SystemUser &user, const QString &logid,
                                                 const QByteArray &readingDigest)
{
    QVSignListSelectWndController dialog(user, logid, readingDigest);
    dialog.showDialogWindow();
    // Cancel and refusal leave the flag false, so neither the success message nor the announcement
    // follows.
    if (!dialog.m_signed)
        return false;
    QVAlertWndController::showInfoMessage(localizedString(u"签名成功"_s));
    SignatureRecords::announceSignature(logid);
    return true;
}

void QVSignListSelectWndController::windowDidLoad()
{
    QVDialogWindowController::windowDidLoad();
    resize(kSignSelectWidth, kSignSelectHeight);
    auto *column = new QVBoxLayout(bodyView());
    column->setContentsMargins(30, 16, 30, 8);
    column->setSpacing(10);
    // The signer's name is data: it is not looked up in the translations.
    m_userNameLabel->setText(localizedFormat(u"签名用户:%@"_s, {PlainText::shownName(m_user.name)}));
    setViewTag(m_userNameLabel, kLocalizationSkipTag);
    m_userNameLabel->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular12());
    column->addWidget(m_userNameLabel);
    column->addWidget(m_signTableView, 1);

    // The model goes in before the connection below is made: setModel() gives the view a new
    // selection model, and a connection to the former one would miss every selection.
    m_signTableView->setModel(m_model);
    m_signTableView->horizontalHeader()->hide();
    m_signTableView->horizontalHeader()->setStretchLastSection(true);
    m_signTableView->verticalHeader()->hide();
    m_signTableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_signTableView->verticalHeader()->setDefaultSectionSize(kSignSelectMeaningRowHeight);
    m_signTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_signTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_signTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_signTableView->setCellLeftPading(kMeaningIndent);
    setViewTag(m_signTableView, kLocalizationSkipTag);
    // Confirm follows the selection. When the button already has the right state nothing is
    // touched, so moving from one meaning to another does not restyle it. signData still checks
    // the selection itself and does not rely on the button.
    connect(m_signTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const bool chosen = m_signTableView->selectionModel()->hasSelection();
        if (chosen == defineButton()->isEnabled())
            return;
        defineButton()->setEnabled(chosen);
        if (chosen) // enabling alone would leave it grey
            defineButton()->setCustomState(QVCustomButton::kPrimary);
    });
    loadMeanings();
}

void QVSignListSelectWndController::loadMeanings()
{
    // A failed read is only logged and the dialog stays open. If no rows are listed, none can be
    // selected, and signData goes no further than asking for a choice.
    const StoreFetch<QList<SignLabel>> meanings = SignMeanings::assignedTo(m_user.username);
    if (!meanings)
        qCWarning(lcSigning).noquote() << "the sign meanings of" << m_user.username << "cannot be read:" << meanings.error;
    m_labelList = meanings.value;
    QStringList labels;
    for (const SignLabel &meaning : std::as_const(m_labelList))
        labels.append(meaning.label);
    // No meaning can pass for another, not even two an earlier build stored alike.
    m_model->setStringList(PlainText::shownNamesApart(labels));
}

void QVSignListSelectWndController::signData()
{
    // Emptiness is tested first because first() needs an element. The bound keeps the index inside
    // m_labelList: with three meanings, rows 0 to 2 pass.
    const QModelIndexList rows = m_signTableView->selectionModel()->selectedRows();
    if (rows.isEmpty() || rows.first().row() >= m_labelList.size()) {
        QVAlertWndController::showInfoMessage(localizedString(u"请选择一个签名"_s));
        return;
    }
    // Asked only after a meaning is known to be chosen, so confirming without one does not cost
    // the signer the authorisation. A returned text is the reason for refusal; an empty optional
    // lets the signing go on.
    if (const std::optional<QString> refused = SignerAuthorisation::refusalAtSigning(m_user, m_sessionUser, m_logid)) {
        // A session account that may not go on ends with the refusal, before its message.
        bool endedNow = false;
        if (const std::optional<RightGate::AccountRefusal> ended = RightGate::accountRefusal())
            endedNow = RightGate::closeSession(*ended);
        // The authorisation is spent: the dialog closes, and signing starts again from it.
        QVAlertWndController::showWarningWithTitle(u"提示"_s, *refused, {});
        windowModelClose();
        // The login is asked for last, after this window has been closed, and only if closeSession
        // answered true.
        if (endedNow)
            RightGate::askForLogin();
        return;
    }
    // The signature gets the label as stored, not the text in the table, which shownNamesApart may
    // have changed to keep similar meanings apart.
    const SignLabel &meaning = m_labelList.at(rows.first().row());
    const StoreResult signedNow = SignatureRecords::sign(m_user, m_logid, m_readingDigest, meaning.label);
    if (!signedNow) {
        // Nothing was stored: the signer may try again or cancel.
        qCWarning(lcSigning).noquote() << "data set" << m_logid << "was not signed:" << signedNow.error;
        QVAlertWndController::showInfoWithTitle(localizedString(u"提示"_s), localizedFormat(u"签名失败:%@"_s, {signedNow.error}));
        return;
    }
    m_signed = true;
    windowModelClose();
}

void QVSignListSelectWndController::cancelSign()
{
    // A cancel that arrives after the window has closed must not be audited, least of all after a
    // successful signature. The audit entry is written before the close, while the authorisation
    // has not yet been ended.
    if (m_closed)
        return;
    SignatureRecords::auditCancelled(m_user, m_logid);
    windowModelClose();
}

void QVSignListSelectWndController::windowModelClose()
{
    // The base class's close runs on each call, but the flag lets the authorisation be ended just
    // once for this dialog.
    QVDialogWindowController::windowModelClose();
    if (m_closed)
        return;
    m_closed = true;
    SignatureRecords::endSignerAuthorisation();
}
