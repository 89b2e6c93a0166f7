#include "pages/compliance/signing/QVSignListViewController.h"

#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/model/DeviceLabelModel.h"
#include "frame/compliance/SignMeanings.h"
#include "pages/compliance/signing/SignatureListModel.h"
#include "reports/files/DataSetEntries.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/QVTableHeaderView.h"
#include "toolkit/QVTableView.h"
#include "toolkit/ViewTag.h"

#include <QFontMetrics>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QPalette>
#include <QPointer>
#include <QPromise>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcSignList, "corvane.compliance.signlist")

namespace {

// A data set unpacked from an archive carries its signatures; a display copy of a stored
// one carries an empty list, which is no list of its own.
bool carriesSignatures(const Device &device)
{
    return device.deviceLabel && !device.deviceLabel->isEmpty();
}

// What the notice says is wrong with the list, or not the data set's.
const QString kNoticeStyle = QStringLiteral("color: #b03030;");

constexpr int kSignListHeaderHeight = 40;
constexpr int kSignListRowHeight = 42;
constexpr int kSignListCellRightRoom = 4;
constexpr int kSignListColumnWidths[SignatureListModel::ColumnCount] = {100, 150, 180, 180, 260};

} // namespace

QVSignListViewController::QVSignListViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
    m_model = new SignatureListModel(this);
    m_tableView = new QVTableView(this);
    m_notice = new QLabel(this);
    m_notice->setWordWrap(true);
    m_notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_notice->setStyleSheet(kNoticeStyle);
    m_notice->hide();
    // Made before the tab is first shown: a header made while it shows would stay hidden.
    auto *header = new QVTableHeaderView(Qt::Horizontal, m_tableView);
    header->setFixedHeight(kSignListHeaderHeight);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setStretchLastSection(false);
    m_tableView->setHorizontalHeader(header);
    m_tableView->setModel(m_model);
    // Nothing here changes a signature, whether the tab has been shown or not.
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPointer<QVSignListViewController> list(this);
    NotificationCenter &center = NotificationCenter::sharedInstance();
    center.observe(QString(NotificationName::SignData), this, [list](const Notification &notification) {
        if (list)
            list->signedDataSet(notification.object.toString());
    });
    center.observe(QString(NotificationName::SystemSettingChange), this, [list](const Notification &) {
        if (list)
            list->loadData();
    });
}

QVSignListViewController::~QVSignListViewController()
{
    NotificationCenter::sharedInstance().removeObserver(this);
}

void QVSignListViewController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    m_tableView->verticalHeader()->hide();
    m_tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_tableView->verticalHeader()->setDefaultSectionSize(kSignListRowHeight);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->viewport()->setAutoFillBackground(false);
    QPalette palette = m_tableView->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_tableView->setPalette(palette);
    // Names and meanings are the signers' own words, not texts of the program.
    setViewTag(m_tableView->viewport(), kLocalizationSkipTag);
    setViewTag(m_notice, kLocalizationSkipTag);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->addWidget(m_notice);
    column->addWidget(m_tableView);
    // Rows scrolled into view may hold longer texts than those measured so far.
    connect(m_tableView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { measureColumns(false); });
}

void QVSignListViewController::viewWillAppear()
{
    QVBaseViewController::viewWillAppear();
    measureColumns(false);
    m_tableView->viewport()->update();
}

void QVSignListViewController::resizeEvent(QResizeEvent *event)
{
    QVBaseViewController::resizeEvent(event);
    if (isDidLoad())
        measureColumns(false);
}

void QVSignListViewController::measureColumns(bool fresh)
{
    if (fresh || m_neededWidths.size() != SignatureListModel::ColumnCount)
        m_neededWidths = QList<int>(SignatureListModel::ColumnCount, 0);
    // The widths are the least each column gets: a time in a long date pattern, or a long
    // name, is shown whole rather than cut, in the rows on screen and in those scrolled to.
    const QFontMetrics metrics(OMBFontManeger::sharedInstance().fontPingfangRegular12());
    // A cell draws its text inset by the padding on both sides.
    const int padding = int(2 * m_tableView->cellLeftPading()) + kSignListCellRightRoom;
    const auto [first, shown] = m_tableView->shownRows();
    const int end = std::min(m_model->rowCount(), first + shown);
    for (int column = 0; column < SignatureListModel::ColumnCount; ++column) {
        for (int row = first; row < end; ++row)
            m_neededWidths[column] = qMax(m_neededWidths[column],
                                          metrics.horizontalAdvance(m_model->index(row, column).data().toString()) + padding);
    }
    applyColumnWidths();
}

void QVSignListViewController::applyColumnWidths()
{
    for (int column = 0; column < SignatureListModel::ColumnCount; ++column) {
        const int width = qMax(kSignListColumnWidths[column], m_neededWidths.value(column));
        if (m_tableView->columnWidth(column) != width)
            m_tableView->setColumnWidth(column, width);
    }
}

void QVSignListViewController::setDevice(DevicePtr device)
{
    QVBaseViewController::setDevice(std::move(device));
    loadData();
}

void QVSignListViewController::loadData()
{
    const DevicePtr shown = device();
    // Without an id or signatures of its own there is nothing to show, and the list stays
    // as it was.
    if (!shown || ((!shown->logid || shown->logid->isEmpty()) && !carriesSignatures(*shown)))
        return;
    const quint64 asked = ++m_asked;
    std::optional<DataSetEntries::FileSignatures> file = DataSetEntries::fileSignatures(*shown);
    if (!file || !DataSetEntries::listsManySignatures(*file)) {
        m_loading = false;
        showRows(DataSetEntries::signatureRows(*shown), *shown);
        return;
    }
    // Listed off the main thread from what the reading carries (its list shared, so a change
    // to the reading meanwhile changes nothing read); nothing of the list before stays shown.
    m_loading = true;
    m_model->setRows({}, {}, {});
    // Said plainly, not in the red of what is wrong with the list.
    m_notice->setStyleSheet(QStringLiteral("color: #606060;"));
    m_notice->setText(localizedString(u"正在读取签名记录…"_s));
    m_notice->setVisible(true);
    using Rows = StoreFetch<DataSetEntries::SignatureRows>;
    auto promise = std::make_shared<QPromise<Rows>>();
    auto *watcher = new QFutureWatcher<Rows>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, asked] {
        watcher->deleteLater();
        const DevicePtr current = device();
        if (asked != m_asked || !current || watcher->future().resultCount() == 0)
            return;
        m_loading = false;
        showRows(watcher->future().takeResult(), *current);
    });
    watcher->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, file = std::move(*file)] {
        promise->addResult(DataSetEntries::signatureRows(file));
        promise->finish();
    });
}

void QVSignListViewController::showRows(StoreFetch<DataSetEntries::SignatureRows> signatures, const Device &shown)
{
    if (m_notice->styleSheet() != kNoticeStyle)
        m_notice->setStyleSheet(kNoticeStyle);
    if (!signatures) {
        qCWarning(lcSignList).noquote() << "the signatures of data set" << shown.logid.value_or(QString())
                                        << "cannot be read:" << signatures.error;
        // No rows of what was shown before stay under this reading, and the empty list says
        // why it is empty rather than look like a reading without signatures.
        m_model->setRows({}, {}, {});
        m_notice->setText(localizedFormat(u"签名记录读取失败：%@"_s, {signatures.error}));
        m_notice->setVisible(true);
        emit rowsListed();
        return;
    }
    // What the page shows otherwise than the reading signed (limits changed on screen), then
    // the rows that are not its signatures.
    const qsizetype apart = signatures.value.notItsOwn.size();
    QStringList notices = DataSetEntries::signedOnNotes(signatures.value, shown, nullptr);
    if (apart)
        notices << localizedFormat(u"此数据的签名记录中有%@个不是对此数据所做的签名(例如复制自其他数据),已标出,不计为此数据的签名"_s,
                                   {apart});
    QStringList meanings;
    if (const StoreFetch<QList<SignLabel>> stored = SignMeanings::all(); stored) {
        for (const SignLabel &meaning : stored.value)
            meanings.append(meaning.label);
    }
    // Handed over as read: no row is copied, its texts made only when it is shown.
    m_model->setRows(std::move(signatures.value.shown), std::move(signatures.value.notItsOwn), meanings);
    m_notice->setText(notices.join(u'\n'));
    m_notice->setVisible(!notices.isEmpty());
    measureColumns(true);
    emit rowsListed();
}

void QVSignListViewController::signedDataSet(const QString &logid)
{
    // The store's signatures of a data set are shown whenever it has any, also with one
    // opened from a file.
    const DevicePtr shown = device();
    if (!shown || !shown->logid || *shown->logid != logid)
        return;
    QPointer<QVSignListViewController> list(this);
    QTimer::singleShot(0, this, [list] {
        if (list)
            list->loadData();
    });
}
