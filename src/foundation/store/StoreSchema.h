#pragma once

#include "foundation/store/StoreResult.h"

#include <QSqlDatabase>
#include <QString>

// The tables of "database.db" and the steps that bring an older file up to date. The file's
// schema version is kept in PRAGMA user_version; each step runs in its own transaction
// together with the version it leads to, so a file is never left half migrated.
namespace StoreSchema {

// The version this program writes.
int currentVersion();

// The file's schema version, or -1 when it cannot be read.
int versionOf(QSqlDatabase &db, QString *error = nullptr);

// The index of a data set's signature rows by what they are bound to ("logid", "digest"),
// for reads that name it (StoreQuery::throughIndex). Made when the file opens, not by a step
// (migrate()): the file's version stays what it was.
QString signatureDigestIndex();

// Brings the file to currentVersion(), then makes the indexes that only speed reads up. A file written by a newer program is refused rather
// than opened with tables this program does not know.
StoreResult migrate(QSqlDatabase &db);

} // namespace StoreSchema
