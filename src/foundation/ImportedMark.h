#pragma once

#include <QString>
#include <QStringList>

// Signatures and audit entries taken over from data files are shown as what they are,
// wherever they appear (lists, reports, workbooks): the text carries a translated mark.
namespace ImportedMark {

// The translated mark, e.g. "[imported]".
QString mark();
// `text` as it is shown (PlainText::shown: a character that steers display shows as its code,
// so a right-to-left override in the text cannot carry on into the mark and turn it round),
// followed by the mark when `imported`.
QString marked(const QString &text, bool imported);
// The same for an audit entry's details, the names among `names` in them shown as names are
// (AuditDetails::shown).
QString markedDetail(const QString &detail, bool imported, const QStringList &names);
// The same for a user name, shown as a name is (PlainText::shownName).
QString markedName(const QString &name, bool imported);

} // namespace ImportedMark
