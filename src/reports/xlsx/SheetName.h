#pragma once

#include <QString>
#include <QStringList>

// Sheet names come from the translation tables, so a translation must not be able to make
// a workbook that spreadsheet programs refuse (or that the library refuses to create).
namespace SheetName {

// `wanted` made acceptable: characters a spreadsheet program forbids (\ / ? * [ ] :)
// become "_", apostrophes at either end are dropped, the name is cut to 31 characters,
// and an empty name, the reserved "History" or a name already in `used` (compared without
// case) gets a number. The result is added to `used`.
QString acceptable(const QString &wanted, QStringList &used);

} // namespace SheetName
