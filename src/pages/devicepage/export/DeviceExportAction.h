#pragma once

#include "devices/Device.h"
#include "pages/devicepage/export/ExportFormat.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QVDeviceInfoDataBoardViewController;

// The export of the reading the device page shows, as a PDF report, a spreadsheet, an ACVN
// archive or a CSF file: the format chooser, the save dialog, then the file written on a
// worker behind the progress window, the result message and the audit entry "导出数据".
//
// The page's graph supplies the reading(s) shown, the date filter in force and the picture
// the reports embed, rendered for this export alone. The writers get copies of the readings:
// the page's own readings never change. Cancelling the progress window, like any failure,
// leaves no file behind and an earlier file at the destination as it was.
class DeviceExportAction : public QObject
{
    Q_OBJECT
public:
    explicit DeviceExportAction(QVDeviceInfoDataBoardViewController *graph, QObject *parent = nullptr);
    ~DeviceExportAction() override;

    // The export button: "没有数据" for a reading without records, else the format chooser.
    void exportAction();
    // Asks for the destination of the format with chooser index `index` and exports there.
    void exportData(quint64 index);

    // Asks the user for the file to write; nothing when the user cancelled. Tests replace it.
    using SavePathChooser =
        std::function<std::optional<QString>(QWidget *parent, const QString &proposedPath, ExportFormat format)>;
    static void setSavePathChooser(SavePathChooser chooser);

    // The file name proposed for a reading, without extension: its data set name, or the
    // serial number and trip number joined by "_".
    static QString proposedName(const Device &device);

signals:
    // An export has ended (written, failed or cancelled) and its message was closed.
    void exportFinished();

private:
    void exportTo(ExportFormat format, const QString &path);

    QPointer<QVDeviceInfoDataBoardViewController> m_graph;
};
