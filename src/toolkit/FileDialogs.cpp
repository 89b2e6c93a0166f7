/*
 * Runs the open and save dialogs and remembers a folder for each kind of file. A dialog starts in
 * the folder stored in QSettings for its kind, or in the documents folder if that is unusable.
 * When the user accepts, the chosen file's folder is stored for the next dialog of that kind. An
 * empty string means that nothing was chosen.
 */
#include "toolkit/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace {

// These keys are persisted: changing one makes the program forget the folder stored under it.
QString folderKey(FileDialogKind kind)
{
    switch (kind) {
    case FileDialogKind::DataExport:
        return QStringLiteral("fileDialogFolders/dataExport");
    case FileDialogKind::GraphPicture:
        return QStringLiteral("fileDialogFolders/graphPicture");
    case FileDialogKind::DataImport:
        return QStringLiteral("fileDialogFolders/dataImport");
    case FileDialogKind::AuditTrailExport:
        return QStringLiteral("fileDialogFolders/auditTrailExport");
    case FileDialogKind::SettingsTemplate:
        return QStringLiteral("fileDialogFolders/settingsTemplate");
    case FileDialogKind::Firmware:
        return QStringLiteral("fileDialogFolders/firmware");
    case FileDialogKind::PresetImage:
        return QStringLiteral("fileDialogFolders/presetImage");
    }
    return QStringLiteral("fileDialogFolders/other");
}

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // mkpath() also succeeds when the folder exists, so the home folder is used only when there is
    // no documents location or it cannot be created.
    if (!documents.isEmpty() && QDir().mkpath(documents))
        return documents;
    return QDir::homePath();
}

// A dialog of the program's own, not the static helpers, so that it carries the kind's
// folder and the chosen file the same way for opening and saving.
QString runDialog(QFileDialog &dialog, FileDialogKind kind)
{
    // Cancelling returns before rememberChoice(), so the stored folder stays as it was.
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return QString();
    FileDialogs::rememberChoice(kind, chosen.first());
    return chosen.first();
}

} // namespace

namespace FileDialogs {

QString startFolder(FileDialogKind kind)
{
    const QString remembered = QSettings().value(folderKey(kind)).toString();
    // A stored folder that is gone is skipped but not erased, so it is used again if it comes
    // back.
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    return documentsFolder();
}

QString proposedPath(FileDialogKind kind, const QString &fileName)
{
    return QDir(startFolder(kind)).filePath(fileName);
}

void rememberChoice(FileDialogKind kind, const QString &chosenPath)
{
    if (chosenPath.isEmpty())
        return;
    // Only the folder is kept: "/data/out/run.csv" stores "/data/out".
    QSettings().setValue(folderKey(kind), QFileInfo(chosenPath).absolutePath());
}

QString askSavePath(QWidget *parent, FileDialogKind kind, const QString &caption, const QString &fileName,
                    const QString &filter)
{
    QFileDialog dialog(parent, caption, startFolder(kind), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet, as a new file needs.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    return runDialog(dialog, kind);
}

QString askOpenPath(QWidget *parent, FileDialogKind kind, const QString &caption, const QString &filter)
{
    QFileDialog dialog(parent, caption, startFolder(kind), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runDialog(dialog, kind);
}

} // namespace FileDialogs
