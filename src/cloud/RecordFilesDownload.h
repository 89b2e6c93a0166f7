#pragma once

#include "cloud/ApiPRalFileVo.h"
#include "cloud/CloudError.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class FileDownload;

// The files of one cloud record fetched into the record's folder, all at the same time.
// Each file goes through FileDownload, so a file already in the folder is only replaced by a
// whole new one, and a name from the cloud cannot leave the folder.
//
// The batch reports once, when every file has finished, failed or been stopped: with the
// folder when every file arrived, otherwise with the first failure (or as cancelled when
// nothing failed but files were stopped). A record that lists no files fails with the
// "localError_Empty" error 404. Progress is the fraction of the whole batch.
class RecordFilesDownload : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        QString folder; // empty unless every file arrived
        std::optional<CloudError> error;
        bool cancelled = false;

        bool ok() const { return !folder.isEmpty(); }
    };
    using Progress = std::function<void(double fraction)>;
    using Complete = std::function<void(const Result &result)>;

    static constexpr int kEmptyListCode = 404;

    RecordFilesDownload(QList<FileListItem> items, QString folder, Progress progress, Complete complete,
                        std::function<bool()> stopRequested, QObject *parent = nullptr);
    ~RecordFilesDownload() override;

    // Starts every file (those stopRequested stops are not fetched). The completion comes
    // later, never inside this call.
    void start();
    // Ends the running transfers; the batch then reports as cancelled unless a file failed.
    void cancel();

private:
    void fileFinished(qsizetype index, bool ok, const std::optional<CloudError> &error, bool cancelled);
    void reportProgress();
    void finish();

    QList<FileListItem> m_items;
    QString m_folder;
    Progress m_progress;
    Complete m_complete;
    std::function<bool()> m_stopRequested;
    QList<FileDownload *> m_downloads;
    QList<double> m_fractions;
    qsizetype m_finished = 0;
    std::optional<CloudError> m_firstError;
    bool m_anyCancelled = false;
    bool m_reported = false;
};
