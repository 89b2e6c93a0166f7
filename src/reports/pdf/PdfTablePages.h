#pragma once

#include "foundation/store/StoreEntities.h"

#include <QList>
#include <QStringList>

class PdfDocument;
struct PdfPageContext;

// The ruled tables of 40 entries a page that end a data report in compliance mode and make
// up the audit-trail PDF. Each call draws every page its list needs (none for an empty
// list), numbering them on from `firstPage`.
namespace PdfTablePages {

constexpr int kEntriesPerPage = 40;

// Number, user name, full name, sign meaning and time of each signature; `signedOn`, what the
// report shows otherwise than the reading they were made on, one line each in every page's
// title band (DataSetEntries::signedOnNotes).
void drawSignaturePages(PdfDocument &document, const PdfPageContext &context, int firstPage,
                        const QList<DeviceLabel> &signatures, const QStringList &signedOn = {});
// Time, user name, operation and detail of each audit entry.
void drawAuditPages(PdfDocument &document, const PdfPageContext &context, int firstPage,
                    const QList<UserLog> &entries);

// The caption of an audit operation code (translated); empty for a code the table lacks.
QString operationCaption(std::optional<qint16> opttype);

} // namespace PdfTablePages
