/*
 * Fills a list with the display names of a JSON resource and answers the row the user confirms
 * through a callback, as hour index, minutes and shortened name. showWithDefineSelect creates the
 * dialog; windowDidLoad builds the list, loads the names and then marks the caller's row. From
 * there m_selectIndex follows the list's current row, and selectTimeZone decodes the name at that
 * index with the help of TimeZoneLabels. List rows and m_timeZoneList have the same order, so one
 * index serves both.
 */
#include "pages/devicesetting/timezone/QVTimeZoneSelectWndController.h"

#include "pages/devicesetting/timezone/TimeZoneLabels.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "toolkit/OMBFontManeger.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcTimeZones, "corvane.settings.timezone")

using namespace Qt::StringLiterals;

namespace {

constexpr int kTimeZoneOpenDelayMs = 100;
constexpr int kTimeZoneWidth = 420;
constexpr int kTimeZoneHeight = 520;
constexpr int kTimeZoneRowHeight = 21;
constexpr int kLeftPadding = 17;

} // namespace

QVTimeZoneSelectWndController::QVTimeZoneSelectWndController(const QString &defineSelect, Callback callback,
                                                             QWidget *parent)
    : QVDialogWindowController(parent)
    , m_defineSelect(defineSelect)
    , m_timeZoneSelect(std::move(callback))
{
    setDialogTitle(u"时区选择"_s);
    setCancelTitle(u"取消"_s);
    setDefineTitle(u"确定"_s);
    // The guarded pointer turns null once the dialog is destroyed, so a late call of this callback
    // does nothing.
    QPointer<QVTimeZoneSelectWndController> self(this);
    setDefineClickCallback([self] {
        if (self)
            self->selectTimeZone();
    });
    setAutoCloseWithDefineButton(true);
}

void QVTimeZoneSelectWndController::showWithDefineSelect(const QString &defineSelect, Callback callback)
{
    // The text is captured by value because the caller's reference may be gone when the timer
    // fires. The lambda is mutable so that it can move the callback on into the dialog, which
    // lives on the stack until showDialogWindow returns.
    QTimer::singleShot(kTimeZoneOpenDelayMs, [defineSelect, callback = std::move(callback)]() mutable {
        QVTimeZoneSelectWndController dialog(defineSelect, std::move(callback));
        dialog.showDialogWindow();
    });
}

QStringList QVTimeZoneSelectWndController::displayNamesFrom(const QString &resourcePath)
{
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcTimeZones).noquote() << "time-zone list" << resourcePath << "unreadable:" << file.errorString();
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // A parse failure yields a null document, so this one test covers both broken JSON and valid
    // JSON with another root.
    if (!document.isArray()) {
        qCWarning(lcTimeZones).noquote() << "time-zone list" << resourcePath << "is not a JSON array:"
                                         << error.errorString();
        return {};
    }
    QStringList names;
    for (const QJsonValue &entry : document.array()) {
        // toObject() gives an empty object for an entry that is not one, and the missing key then
        // fails isString(), so odd entries drop out without a test of their own.
        const QJsonValue name = entry.toObject().value(u"DisplayName"_s);
        if (name.isString())
            names.append(name.toString());
    }
    return names;
}

void QVTimeZoneSelectWndController::windowDidLoad()
{
    QVDialogWindowController::windowDidLoad();
    resize(kTimeZoneWidth, kTimeZoneHeight);
    auto *layout = new QVBoxLayout(bodyView());
    layout->setContentsMargins(20, 12, 20, 12);
    m_tableView = new QListWidget(bodyView());
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setUniformItemSizes(true);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular14());
    m_tableView->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"
                                              "QListWidget::item { padding-left: %1px; border: none; color: #1B1B2B; }"
                                              "QListWidget::item:selected { padding-left: %1px; border: none;"
                                              " background: #DDE6FF; color: #1B1B2B; }")
                                   .arg(kLeftPadding));
    layout->addWidget(m_tableView);
    // The names must be loaded before preselect can search them. The connection comes last because
    // setSelectIndex already stores the index for the preselected row.
    loadData();
    preselect();
    connect(m_tableView, &QListWidget::currentRowChanged, this, [this](int row) { m_selectIndex = row; });
}

void QVTimeZoneSelectWndController::loadData()
{
    const bool zh = LocalizedStringManager::sharedInstance()->languageZh();
    m_timeZoneList = displayNamesFrom(zh ? u":/zh-cn.txt"_s : u":/zh-En.txt"_s);
    for (const QString &name : std::as_const(m_timeZoneList)) {
        auto *item = new QListWidgetItem(name, m_tableView);
        item->setSizeHint(QSize(0, kTimeZoneRowHeight));
    }
}

// Takes the first row that contains the caller's text anywhere, so a bare label "(UTC+08:00)"
// works as well as a name cut to 17 characters, such as "(UTC+08:00) Beiji". Without a match no
// row is selected.
void QVTimeZoneSelectWndController::preselect()
{
    if (m_defineSelect.isEmpty())
        return;
    for (qsizetype row = 0; row < m_timeZoneList.size(); ++row) {
        if (m_timeZoneList.at(row).contains(m_defineSelect)) {
            setSelectIndex(row);
            return;
        }
    }
}

void QVTimeZoneSelectWndController::setSelectIndex(qsizetype row)
{
    // Everything outside the list becomes -1, the mark for no selection. Before windowDidLoad the
    // list is still empty, so each row given then ends as -1.
    m_selectIndex = row >= 0 && row < m_timeZoneList.size() ? row : -1;
    if (!m_tableView)
        return;
    m_tableView->setCurrentRow(int(m_selectIndex));
    if (m_selectIndex >= 0)
        m_tableView->scrollToItem(m_tableView->item(int(m_selectIndex)), QAbstractItemView::PositionAtCenter);
}

QVTimeZoneSelectWndController::Choice QVTimeZoneSelectWndController::decodeEntry(const QString &displayName)
{
    if (displayName.isEmpty() || displayName == u"null"_s)
        return {};
    const std::optional<TimeZoneLabels::Code> code =
        TimeZoneLabels::codeForLabel(TimeZoneLabels::labelOf(displayName));
    if (!code)
        return {};
    // The hour is the index, not a signed offset: "(UTC-03:30) ..." has the code 21T2 and answers
    // 21 hours and 2 * 15 = 30 minutes.
    return {code->hourIndex, code->quarters * 15, displayName.left(kDescriptionLength)};
}

void QVTimeZoneSelectWndController::selectTimeZone()
{
    if (!m_timeZoneSelect)
        return;
    // The bounds test catches the -1 of an empty selection; the caller is then still called, with
    // three absent values.
    const Choice choice = m_selectIndex >= 0 && m_selectIndex < m_timeZoneList.size()
                              ? decodeEntry(m_timeZoneList.at(m_selectIndex))
                              : Choice{};
    m_timeZoneSelect(choice.hours, choice.minutes, choice.description);
}
