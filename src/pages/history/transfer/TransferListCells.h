#pragma once

#include "cloud/ApiPRalFileVo.h"

#include <QString>
#include <QStringList>

// What the transfer list shows of one transfer item, by tab and column identifier.
namespace TransferListCells {

// The columns in order: state icon, data name, model, report folder icon, time queued.
const QStringList &columnIdentifiers();
// The header title (untranslated source text) of a column.
QString columnTitle(const QString &identifier);
// The width of the column at `position`.
int columnWidth(int position);

// The image name of an item's state on the tab `tab` (0 upload, 1 downloading, 2 completed):
// a failed transfer shows the error icon on every tab.
QString statusIconName(qint64 tab, qint64 cloundStatus);
// The text of a text column; empty for the icon columns and unknown identifiers.
QString text(const ApiPRalFileVo &item, const QString &identifier);

// The three tab titles, translated and filled with the counts of the upload, downloading and
// completed lists.
QStringList tabTitles(qsizetype uploads, qsizetype downloads, qsizetype completed);

} // namespace TransferListCells
