#pragma once

#include <QString>

// Where the files of a cloud record live on this computer: one folder per record name
// under the documents folder. Names come from users and from the cloud, so each becomes
// one harmless path component before it touches the file system.
namespace RecordFolder {

// `name` as a single file or folder name: control characters and the characters that steer
// display show as their code, as wherever the name is shown (PlainText::shown); separators, the
// names "." and "..", a dot that would hide the file (the first character) or stand before
// another dot cannot survive and each becomes "_" (so "x..csf" keeps its extension as
// "x_.csf"). Cut to 200 bytes of UTF-8. An empty result is `fallback`.
QString safeComponent(const QString &name, const QString &fallback = QStringLiteral("default"));

// The report folder of a record name (the documents folder + "Corvane/pdf/" + the safe
// name). Only forms the path: nothing is created.
QString pathFor(const QString &name);

// Whether the folder at path is there or could be made: its nearest existing ancestor is a
// writable folder. Nothing is created.
bool canBeMade(const QString &path);

} // namespace RecordFolder
