#pragma once

#include <QString>
#include <QStringList>

// The program's own files at rest: the store holds password digests, signatures, the audit
// trail and the cloud session; the settings file the cloud token. Other local users must not
// read them, so the program's data and settings folders are its user's alone (0700) and so
// are the files in them (0600). Files the user exports elsewhere keep the usual modes.
//
// Failures answer false with the reason (file and system error) in `error`.
namespace PrivateFiles {

inline constexpr int kFolderMode = 0700;
inline constexpr int kFileMode = 0600;

// Creates the folder with its missing parents (the new ones 0700) and makes the folder 0700.
bool makePrivateFolder(const QString &path, QString *error = nullptr);
// Makes an existing file 0600; a file that does not exist is left so (success).
bool tightenFile(const QString &path, QString *error = nullptr);
// Creates the file empty and 0600 when it does not exist, else tightens it: a file made
// before its writer opens it keeps its mode (SQLite gives its -wal and -shm files the mode
// of the database, the settings writer keeps the mode of the file it replaces).
bool createPrivateFile(const QString &path, QString *error = nullptr);

// The store at `storePath` with its write-ahead files.
QStringList storeFiles(const QString &storePath);

// What start-up does before the store opens: the data folder and the settings folder 0700,
// the settings file and the store's files (those present) 0600, the settings file created
// 0600 when missing. Problems are logged; the run goes on.
void protectProgramFiles(const QString &dataFolder, const QString &settingsFile, const QString &storePath);

} // namespace PrivateFiles
