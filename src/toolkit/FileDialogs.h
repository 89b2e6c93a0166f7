#pragma once

#include <QString>

class QWidget;

// The program's file dialogs. Each kind opens in the folder the user last chose a file in
// with a dialog of that kind, while that folder still exists, and otherwise in the user's
// Documents folder, never in the folder the program happened to be started from.
enum class FileDialogKind
{
    DataExport,       // the device page's export of a reading
    GraphPicture,     // the graph's "save picture"
    DataImport,       // the history's import of data files
    AuditTrailExport, // the compliance page's audit-trail report
    SettingsTemplate, // saving and opening logger settings templates
    Firmware,         // a firmware image for a logger
    PresetImage,      // the picture of a new preset item
};

namespace FileDialogs {

// The folder a dialog of `kind` opens in: the one last remembered for the kind when it is
// still a folder, else Documents (made when it is missing, as the program's own files
// there are), else the home folder.
QString startFolder(FileDialogKind kind);

// `fileName` in the kind's start folder: what a save dialog proposes.
QString proposedPath(FileDialogKind kind, const QString &fileName);

// Remembers the folder of `chosenPath` (a file) for the next dialog of `kind`.
void rememberChoice(FileDialogKind kind, const QString &chosenPath);

// Runs a modal save dialog proposing `fileName` in the kind's start folder; `filter` in
// QFileDialog's form ("PDF (*.pdf)"). The chosen path, empty when the user cancelled; a
// chosen path's folder is remembered for the kind.
QString askSavePath(QWidget *parent, FileDialogKind kind, const QString &caption, const QString &fileName,
                    const QString &filter);

// Runs a modal dialog that picks one existing file, opening in the kind's start folder.
// The chosen path, empty when the user cancelled; its folder is remembered for the kind.
QString askOpenPath(QWidget *parent, FileDialogKind kind, const QString &caption, const QString &filter);

} // namespace FileDialogs
