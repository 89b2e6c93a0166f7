#include "pages/devicepage/export/DeviceExportAction.h"

#include "cloud/RecordFolder.h"
#include "devices/DeviceConfig.h"
#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/progress/QVProgressWndController.h"
#include "frame/rights/RightGate.h"
#include "pages/devicepage/export/ExportJob.h"
#include "pages/devicepage/export/ExportRecords.h"
#include "pages/devicepage/export/QVFileSaveTypeWndController.h"
#include "pages/devicepage/graph/QVDeviceInfoDataBoardViewController.h"
#include "toolkit/FileDialogs.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryFile>
#include <QThreadPool>

#include <atomic>

Q_LOGGING_CATEGORY(lcExport, "corvane.devicepage.export")

namespace {

DeviceExportAction::SavePathChooser &exportSavePathChooser()
{
    static DeviceExportAction::SavePathChooser chooser;
    return chooser;
}

std::optional<QString> askForPath(QWidget *parent, const QString &fileName, ExportFormat format)
{
    const QString path = FileDialogs::askSavePath(parent, FileDialogKind::DataExport,
                                                  localizedString(QStringLiteral("导出")), fileName,
                                                  ExportFormats::nameFilter(format));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// What the window and the worker share for one export. The worker may outlive the window's
// interest in it (a cancelled export): it then finishes on its own and the last owner
// removes the picture file.
struct ExportRun
{
    ExportRequest request;
    ExportCancel cancel;
    std::atomic<bool> done{false};
    ExportOutcome outcome;
    QPointer<QVProgressWndController> window;
    QPointer<QEventLoop> waiting;

    ~ExportRun()
    {
        if (!request.picturePath.isEmpty())
            QFile::remove(request.picturePath);
    }
};

// The picture of the graph as it is shown (the exported reading, filter applied), in a file
// of its own; empty when it could not be drawn, and the report then goes without it.
QString privatePicture(QVDeviceInfoDataBoardViewController &graph)
{
    std::unique_ptr<QTemporaryFile> file = graph.savePNG();
    if (!file) {
        qCWarning(lcExport) << "the report goes without its graph:" << graph.pictureError();
        return QString();
    }
    // The file outlives this object: the export removes it when it is done with it.
    file->setAutoRemove(false);
    return file->fileName();
}

void writeAuditEntry(bool written, ExportFormat format, const Device &device)
{
    const QString detail =
        formatText(localizedString(QStringLiteral("导出数据%@,导出格式%@,数据名称%@")),
                   {localizedString(written ? QStringLiteral("成功") : QStringLiteral("失败")),
                    ExportFormats::typeText(format), DeviceExportAction::proposedName(device)});
    if (!Constants::addLog(AuditOperation::ExportData, AuditCategory::Data, detail))
        qCWarning(lcExport) << "the audit entry of an export could not be written";
}

} // namespace

DeviceExportAction::DeviceExportAction(QVDeviceInfoDataBoardViewController *graph, QObject *parent)
    : QObject(parent)
    , m_graph(graph)
{
}

DeviceExportAction::~DeviceExportAction() = default;

void DeviceExportAction::setSavePathChooser(SavePathChooser chooser)
{
    exportSavePathChooser() = std::move(chooser);
}

QString DeviceExportAction::proposedName(const Device &device)
{
    // The names come from the logger and the user: one harmless path component, so that the
    // proposal stays in the folder it is made in.
    if (device.logName && !device.logName->isEmpty())
        return RecordFolder::safeComponent(*device.logName);
    return RecordFolder::safeComponent(QStringLiteral("%1_%2").arg(device.config->Serial.value_or(QString()),
                                                                   device.config->TravelNum.value_or(QString())));
}

void DeviceExportAction::exportAction()
{
    const DevicePtr device = m_graph ? m_graph->device() : nullptr;
    if (!device || device->RecordList.isEmpty()) {
        QVAlertWndController::showInfoMessage(localizedString(QStringLiteral("没有数据")));
        return;
    }
    QPointer<DeviceExportAction> weak(this);
    QVFileSaveTypeWndController::showWithDefineCallback([weak](quint64 index) {
        if (weak)
            weak->exportData(index);
    });
}

void DeviceExportAction::exportData(quint64 index)
{
    const std::optional<ExportFormat> format = ExportFormats::fromIndex(index);
    const DevicePtr device = m_graph ? m_graph->device() : nullptr;
    if (!format || !device)
        return;
    const QList<DevicePtr> shown = m_graph->deviceList();
    const QString type = ExportFormats::typeText(*format);
    if (shown.size() > 1 && *format != ExportFormat::Spreadsheet) {
        QVAlertWndController::showInfoMessage(
            localizedString(QStringLiteral("只允许一台设备数据导出 %1").arg(type)));
        return;
    }

    // A range that holds no record is refused before the user picks a file.
    const std::optional<QDateTime> start = m_graph->startTime();
    const std::optional<QDateTime> end = m_graph->endTime();
    bool anyRecord = false;
    if (*format == ExportFormat::Csf) {
        anyRecord = !device->RecordList.isEmpty();
    } else {
        for (const DevicePtr &reading : shown.size() > 1 ? shown : QList<DevicePtr>{device}) {
            if (reading && ExportRecords::narrowedCount(*reading, start, end) > 0) {
                anyRecord = true;
                break;
            }
        }
    }
    if (!anyRecord) {
        QVAlertWndController::showInfoMessage(localizedString(QStringLiteral("没有数据")));
        return;
    }

    const QString fileName = proposedName(*device) + QStringLiteral(".") + ExportFormats::extension(*format);
    QWidget *parent = m_graph->window();
    const SavePathChooser &chooser = exportSavePathChooser();
    const std::optional<QString> chosen =
        chooser ? chooser(parent, FileDialogs::proposedPath(FileDialogKind::DataExport, fileName), *format)
                : askForPath(parent, fileName, *format);
    if (!chosen || chosen->isEmpty())
        return;
    QString path = *chosen;
    if (QFileInfo(path).suffix().compare(ExportFormats::extension(*format), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".") + ExportFormats::extension(*format);
    exportTo(*format, path);
}

void DeviceExportAction::exportTo(ExportFormat format, const QString &path)
{
    // Asked when the file was chosen: the export is audited in the name of whoever is
    // logged in, and an account locked or disabled meanwhile writes nothing more.
    if (RightGate::refusedAccount({AuditOperation::ExportData, AuditCategory::Data})) {
        emit exportFinished();
        return;
    }
    const DevicePtr device = m_graph->device();
    const QList<DevicePtr> shown = m_graph->deviceList();

    auto run = std::make_shared<ExportRun>();
    ExportRequest &request = run->request;
    request.format = format;
    request.destination = path;
    // Copies are made here, on the window's thread, where the readings live.
    request.device = ExportRecords::workingCopy(*device);
    if (format == ExportFormat::Spreadsheet && shown.size() > 1) {
        for (const DevicePtr &reading : shown) {
            if (reading)
                request.readings.append(ExportRecords::workingCopy(*reading));
        }
    }
    request.start = m_graph->startTime();
    request.end = m_graph->endTime();
    if (format == ExportFormat::Pdf || format == ExportFormat::Spreadsheet)
        request.picturePath = privatePicture(*m_graph);

    QVProgressWndController window(m_graph->window());
    window.setTitleString(localizedString(QStringLiteral("导出数据")));
    window.loadWindowIfNeeded();
    // Any way the window closes before the file is done counts as cancelling.
    window.cancelButton()->setClickCallback([&window] { window.windowModelClose(); });
    run->window = &window;
    window.setProgress(nullptr, 3, 0);

    QThreadPool::globalInstance()->start([run] {
        const ExportOutcome outcome =
            ExportJob::run(run->request, run->cancel, [run](qint64 total, qint64 done) {
                QMetaObject::invokeMethod(
                    qApp,
                    [run, total, done] {
                        if (run->window)
                            run->window->setProgress(nullptr, total, done);
                    },
                    Qt::QueuedConnection);
            });
        run->outcome = outcome;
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
    window.showDialogWindow();
    run->window.clear();

    if (!run->done && run->cancel.cancel()) {
        // The worker goes on with copies of its own and removes what it wrote.
        emit exportFinished();
        return;
    }
    if (!run->done) {
        // Too late to cancel: the finished file is being moved into place.
        QEventLoop loop;
        run->waiting = &loop;
        if (!run->done)
            loop.exec();
        run->waiting.clear();
    }

    const ExportOutcome &outcome = run->outcome;
    if (outcome.result == ExportOutcome::Result::Cancelled) {
        emit exportFinished();
        return;
    }
    const bool written = outcome.result == ExportOutcome::Result::Written;
    if (written) {
        QVAlertWndController::showInfoMessage(localizedString(QStringLiteral("保存成功")));
    } else {
        qCWarning(lcExport) << "export to" << path << "failed:" << outcome.error;
        QString message = localizedString(QStringLiteral("保存失败"));
        if (!outcome.error.isEmpty())
            message += QStringLiteral("\n") + outcome.error;
        QVAlertWndController::showInfoMessage(message);
    }
    writeAuditEntry(written, format, *device);
    emit exportFinished();
}
