/*
 * Shows the audit trail in a table and exports the listed entries to a PDF on a pool thread. The
 * filter panel has to be set before the view loads, because viewDidLoad hooks up its change
 * callback and export button. Each filter change runs refresh, which gives the model a new query
 * and measures the columns afresh. An export passes from exportLog to exportTo, which takes over
 * the model's query and waits in nested event loops; page and worker meet only in one shared
 * AuditExportRun.
 */
#include "pages/compliance/audit/QVCFRLogViewController.h"

#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"
#include "frame/progress/QVProgressWndController.h"
#include "pages/compliance/ComplianceActionGate.h"
#include "pages/compliance/ComplianceTabGate.h"
#include "pages/compliance/audit/AuditTrailModel.h"
#include "pages/compliance/audit/QVCRFLogRightVC.h"
#include "toolkit/FileDialogs.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVTableHeaderView.h"
#include "toolkit/QVTableView.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QEventLoop>
#include <QFileInfo>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

Q_LOGGING_CATEGORY(lcAuditTrailTab, "corvane.compliance.audittrail.tab")

using namespace Qt::StringLiterals;

namespace {

constexpr int kAuditTrailHeaderHeight = 40;
// measureColumns divides by this height to count the rows on screen, so the rows must really be
// this high.
constexpr int kAuditTrailRowHeight = 42;
// The least widths, in the order of the Column enum.
constexpr int kAuditTrailColumnWidths[AuditTrailModel::ColumnCount] = {50, 160, 120, 150, 500};
// A short export finishes without a progress window flashing up.
constexpr int kAuditTrailQuietExportMs = 400;
constexpr double kAuditTrailDotDiameter = 10;

// One chooser for all pages, made at first use. While it is empty, exportLog asks with the file
// dialog.
QVCFRLogViewController::SavePathChooser &auditSavePathChooser()
{
    static QVCFRLogViewController::SavePathChooser chooser;
    return chooser;
}

// The category column: the row's background with the category's dot in the middle.
class AuditTrailDotDelegate : public QStyledItemDelegate
{
public:
    explicit AuditTrailDotDelegate(QVTableView *table)
        : QStyledItemDelegate(table)
        , m_table(table)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The base paint is not called, so the background and selection have to be drawn here,
        // beneath the dot.
        QVTableRowView &row = m_table->rowView(index.row());
        painter->save();
        row.drawBackgroundInRect(*painter, option.rect);
        if (row.isSelected() && m_table->drawsSelection())
            row.drawSelectionInRect(*painter, option.rect);
        const QVariant colour = index.data(Qt::DecorationRole);
        // An entry that could not be read yields no colour, and its row keeps a plain background.
        if (colour.canConvert<QColor>() && colour.isValid()) {
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(colour.value<QColor>());
            const QPointF centre = QRectF(option.rect).center();
            // drawEllipse takes radii, hence half the diameter.
            painter->drawEllipse(centre, kAuditTrailDotDiameter / 2, kAuditTrailDotDiameter / 2);
        }
        painter->restore();
    }

private:
    // Also the delegate's parent, so it outlives the delegate.
    QVTableView *m_table;
};

// What the page and the export worker share. The worker may outlive the page's interest in
// it (a cancelled export): it then finishes on its own and removes what it wrote.
struct AuditExportRun
{
    AuditTrailExport::Request request;
    AuditTrailExport::Cancel cancel;
    // Set by the worker after outcome is filled in. The page reads outcome only once the worker
    // has finished.
    std::atomic<bool> done{false};
    AuditTrailExport::Outcome outcome;
    // This and waiting are used on the interface thread alone; the worker reaches them through
    // calls posted to qApp. Either is null while nothing is there to close or wake.
    QPointer<QVProgressWndController> window;
    QPointer<QEventLoop> waiting;
};

} // namespace

void QVCFRLogViewController::setSavePathChooser(SavePathChooser chooser)
{
    auditSavePathChooser() = std::move(chooser);
}

QVCFRLogViewController::QVCFRLogViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
    setTitle(u"审计追踪"_s);
    m_model = new AuditTrailModel(this);
    m_tableView = new QVTableView(this);
}

void QVCFRLogViewController::setRightVC(QVCRFLogRightVC *rightVC)
{
    m_rightVC = rightVC;
}

QVCRFLogRightVC *QVCFRLogViewController::rightVC() const
{
    return m_rightVC;
}

void QVCFRLogViewController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    auto *header = new QVTableHeaderView(Qt::Horizontal, m_tableView);
    header->setFixedHeight(kAuditTrailHeaderHeight);
    header->setCellLeftPading(2);
    // The widths come from applyColumnWidths; one dragged by hand lasts until its next pass.
    header->setSectionResizeMode(QHeaderView::Interactive);
    // The details take the rest of the width, and more where their texts need it.
    header->setStretchLastSection(false);
    m_tableView->setHorizontalHeader(header);
    // Taking the header over re-parents it, which leaves it hidden.
    header->show();
    m_tableView->setModel(m_model);
    // A view does not own its delegates; the table given as parent deletes it.
    m_tableView->setItemDelegateForColumn(AuditTrailModel::Category, new AuditTrailDotDelegate(m_tableView));
    m_tableView->setCellLeftPading(2);
    m_tableView->verticalHeader()->hide();
    m_tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_tableView->verticalHeader()->setDefaultSectionSize(kAuditTrailRowHeight);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With the transparent base colour below, this lets what lies behind the table show through.
    m_tableView->viewport()->setAutoFillBackground(false);
    QPalette palette = m_tableView->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_tableView->setPalette(palette);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->addWidget(m_tableView);
    // Rows scrolled into view may hold longer texts than those measured so far.
    connect(m_tableView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { measureColumns(false); });

    // Without a panel the table stays empty: refresh and exportLog return at once as well.
    if (!m_rightVC)
        return;
    const AuditTrailFilter range = AuditTrailFilter::defaultRange(QDateTime::currentDateTime());
    m_rightVC->setRange(range.start, range.end);
    m_rightVC->fillOperations();
    // The panel keeps these callbacks and may outlive the page, so they check that it still
    // exists.
    QPointer<QVCFRLogViewController> page(this);
    m_rightVC->changCallback = [page] {
        if (page)
            page->refresh();
    };
    m_rightVC->exportButton()->setClickCallback([page] {
        if (page)
            page->exportLog();
    });
}

void QVCFRLogViewController::viewWillAppear()
{
    QVBaseViewController::viewWillAppear();
    applyColumnWidths();
    // Refills the user list without setting off the change callback, so the trail is read once, by
    // the refresh that follows. The user filter falls back to everyone each time the page appears.
    reloadUsers();
    refresh();
}

void QVCFRLogViewController::resizeEvent(QResizeEvent *event)
{
    QVBaseViewController::resizeEvent(event);
    // Before loading, the table has no model to measure.
    if (isDidLoad())
        measureColumns(false);
}

// Within one list the needed widths only grow, so columns do not shrink back while scrolling.
// Measuring asks the model for the rows on screen and may thereby read their page from the store.
void QVCFRLogViewController::measureColumns(bool fresh)
{
    if (fresh || m_neededWidths.size() != AuditTrailModel::ColumnCount)
        m_neededWidths = QList<int>(AuditTrailModel::ColumnCount, 0);
    // Only the rows on screen: a long trail is read a page at a time as it is shown.
    const int first = std::max(0, m_tableView->rowAt(0));
    // A viewport 420 high gives 420 / 42 + 2 = 12 rows; the extra two cover rows cut off at the
    // top and bottom.
    const int shown = m_tableView->viewport()->height() / kAuditTrailRowHeight + 2;
    for (int column = 0; column < AuditTrailModel::ColumnCount; ++column) {
        if (column == AuditTrailModel::Category)
            continue; // a dot, drawn by its own delegate
        m_neededWidths[column] = std::max(m_neededWidths[column], m_tableView->neededColumnWidth(column, first, shown));
    }
    applyColumnWidths();
}

void QVCFRLogViewController::applyColumnWidths()
{
    int used = 0;
    for (int column = 0; column < AuditTrailModel::ColumnCount; ++column) {
        // value gives 0 for a column not measured yet, which leaves its least width.
        int width = std::max(kAuditTrailColumnWidths[column], m_neededWidths.value(column));
        // The details come last, so used already holds all the other columns. At their least
        // widths these take 480: a viewport of 1200 leaves 720 for the details, while one of 800
        // would leave 320, so they keep 500 and the table is wider than its viewport.
        if (column == AuditTrailModel::Detail)
            width = std::max(width, m_tableView->viewport()->width() - used);
        if (m_tableView->columnWidth(column) != width)
            m_tableView->setColumnWidth(column, width);
        used += width;
    }
}

void QVCFRLogViewController::reloadUsers()
{
    if (!m_rightVC)
        return;
    QStringList names;
    const StoreFetch<QList<SystemUser>> users = LocalStore::shared().findAll<SystemUser>();
    if (users) {
        for (const SystemUser &user : users.value)
            names.append(user.username);
    } else {
        qCWarning(lcAuditTrailTab).noquote() << "the user filter lists no users:" << users.error;
    }
    // Filled even when the read failed: the panel adds its entries for everyone and for System
    // itself.
    m_rightVC->fillUsers(names);
}

void QVCFRLogViewController::refresh()
{
    if (!m_rightVC)
        return;
    // The current time caps the list, so entries written later cannot push rows from one page to
    // another while the user scrolls.
    const StoreResult listed =
        m_model->setQuery(AuditTrailQuery::entries(m_rightVC->filter(), QDateTime::currentDateTime()));
    // Also after a failure, when the list is empty and the titles alone decide the widths.
    measureColumns(true);
    if (!listed)
        QVAlertWndController::showErrorWithTitle(u"提示"_s, localizedFormat(u"无法读取审计追踪:%@"_s, {listed.error}),
                                                 {});
}

void QVCFRLogViewController::exportLog()
{
    // Checked before a file is asked for; exportTo checks once more before it writes.
    if (!m_rightVC
        || !ComplianceActionGate::allows(ComplianceTabGate::AuditTrail,
                                         {AuditOperation::ExportData, AuditCategory::Data}))
        return;
    // A list that could not be read has no rows either and ends here.
    if (m_model->rowCount() == 0) {
        QVAlertWndController::showInfoMessage(u"无内容,审计日志导出失败"_s);
        return;
    }
    const AuditTrailFilter filter = m_rightVC->filter();
    const QString fileName = AuditTrailQuery::proposedFileName(filter.start, filter.end) + u".pdf"_s;
    const SavePathChooser &chooser = auditSavePathChooser();
    std::optional<QString> chosen;
    if (chooser) {
        chosen = chooser(window(), FileDialogs::proposedPath(FileDialogKind::AuditTrailExport, fileName));
    } else {
        const QString path = FileDialogs::askSavePath(window(), FileDialogKind::AuditTrailExport,
                                                      localizedString(u"导出"_s), fileName, u"PDF (*.pdf)"_s);
        if (!path.isEmpty())
            chosen = path;
    }
    if (!chosen || chosen->isEmpty())
        return;
    QString path = *chosen;
    // "trail" becomes "trail.pdf" and "trail.2024" becomes "trail.2024.pdf", while "trail.PDF"
    // stays as it is.
    if (QFileInfo(path).suffix().compare(u"pdf"_s, Qt::CaseInsensitive) != 0)
        path += u".pdf"_s;
    exportTo(path);
}

void QVCFRLogViewController::exportTo(const QString &path)
{
    // Asked again: the save dialog may have waited through a re-login by somebody without
    // the right.
    if (!ComplianceActionGate::allows(ComplianceTabGate::AuditTrail,
                                      {AuditOperation::ExportData, AuditCategory::Data}))
        return;
    // Held by the page, the worker and the posted calls together, so it lasts until the last of
    // them is through, even when the page returns early after a cancel.
    auto run = std::make_shared<AuditExportRun>();
    // The query the table was listed with, including its time cap, rather than one built anew from
    // the panel: the file covers what was listed.
    run->request.query = m_model->query();
    run->request.destination = path;
    run->request.date = QDateTime::currentDateTime();
    // The language is read here, before the worker starts, and travels with the request.
    run->request.languageZh = LocalizedStringManager::sharedInstance()->languageZh();
    run->request.languageType = LocalizedStringManager::sharedInstance()->type();

    QThreadPool::globalInstance()->start([run] {
        // The progress callback runs on the worker, and widgets may be touched only on the
        // interface thread, so each report is posted there.
        run->outcome = AuditTrailExport::run(run->request, run->cancel, [run](qint64 total, qint64 done) {
            QMetaObject::invokeMethod(
                qApp,
                [run, total, done] {
                    if (run->window)
                        run->window->setProgress(nullptr, total, done);
                },
                Qt::QueuedConnection);
        });
        // Set before the closing call is posted, so whoever that call wakes finds the run done.
        run->done = true;
        QMetaObject::invokeMethod(
            qApp,
            [run] {
                if (run->window)
                    run->window->windowModelClose();
                if (run->waiting)
                    run->waiting->quit();
            },
            Qt::QueuedConnection);
    });

    // A short export ends before the progress window would be worth showing.
    {
        QEventLoop loop;
        // Registered before done is tested. A worker that finishes after the test has its quit
        // call delivered inside the loop, so the wake-up is not lost.
        run->waiting = &loop;
        QTimer::singleShot(kAuditTrailQuietExportMs, &loop, &QEventLoop::quit);
        // Ends when the worker is done or after 400 ms, whichever comes first. Clicks and keys are
        // held back meanwhile, so no second export can be started from here.
        if (!run->done)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        run->waiting.clear();
    }
    if (!run->done) {
        QVProgressWndController progress(window());
        progress.setTitleString(localizedString(u"导出审计日志"_s));
        progress.loadWindowIfNeeded();
        // Any way the window closes before the file is done counts as cancelling.
        progress.cancelButton()->setClickCallback([&progress] { progress.windowModelClose(); });
        progress.setProgress(nullptr, 3, 1);
        // As with the loop above, the window is registered before done is tested: a worker
        // finishing later closes it through its posted call.
        run->window = &progress;
        if (!run->done)
            progress.showDialogWindow();
        run->window.clear();
        // cancel tells whether the request still came in time. If it did, the page leaves without
        // a message or an audit entry; if not, the file is being finished and its outcome is
        // waited for below.
        if (!run->done && run->cancel.cancel())
            return; // the worker removes what it wrote
        if (!run->done) {
            // Too late to cancel: the finished file is going into place.
            QEventLoop loop;
            run->waiting = &loop;
            // No timer this time: the worker's posted call ends the wait.
            if (!run->done)
                loop.exec(QEventLoop::ExcludeUserInputEvents);
            run->waiting.clear();
        }
    }

    // From here on the code relies on the worker having finished, since outcome itself has no
    // lock.
    const AuditTrailExport::Outcome &outcome = run->outcome;
    if (outcome.result == AuditTrailExport::Outcome::Result::Cancelled)
        return;
    const bool written = outcome.result == AuditTrailExport::Outcome::Result::Written;
    // A failed export is recorded as well as a successful one. If the entry cannot be written,
    // that is only logged, and the user still learns how the export went.
    if (!Constants::addLog(AuditOperation::ExportData, AuditCategory::Data,
                           localizedFormat(u"导出审计追踪%@,导出格式%@,文件名称%@"_s,
                                           {localizedString(written ? u"成功"_s : u"失败"_s), u"PDF"_s,
                                            QFileInfo(path).fileName()})))
        qCWarning(lcAuditTrailTab) << "the audit entry of an audit trail export could not be written";
    if (written) {
        QVAlertWndController::showInfoMessage(localizedString(u"保存成功"_s));
        return;
    }
    qCWarning(lcAuditTrailTab) << "audit trail export to" << path << "failed:" << outcome.error;
    QString message = localizedString(u"保存失败"_s);
    if (!outcome.error.isEmpty())
        message += u"\n"_s + outcome.error;
    QVAlertWndController::showInfoMessage(message);
}
