#pragma once

#include <QString>

class QSqlError;

// Why the database refused, in the interface language. The SQLite driver words its errors
// in English; the common causes (a store that another program holds, a full disk, a damaged
// file) are worded by the program, by the error's SQLite result code. Any other error keeps
// the driver's text.
QString storeErrorText(const QSqlError &error);
