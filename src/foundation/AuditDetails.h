#pragma once

#include <QString>
#include <QStringList>

// The details of audit entries as they are shown (the audit view, the audit report, the
// workbook's audit sheet). Details are running text, shown with PlainText::shown, which keeps
// spaces. The names they hold are not: a user name or sign meaning stored by an earlier build
// with a no-break space, two blanks or a blank at its end is shown with those spaces as codes
// wherever it stands alone (PlainText::shownName), and inside a detail it is shown the same
// way, so that the detail does not name one account in a form that reads as another's.
namespace AuditDetails {

// The names that details may hold and that shownName shows otherwise than shown: the stored
// user names and full names and the sign meanings. Empty when there are none, or when the
// store cannot be read (the details are then shown as running text).
QStringList namesShownApart();

// `detail` as shown: each occurrence of one of `names` (the longest first) as shownName shows
// it, the rest as shown() shows it.
QString shown(const QString &detail, const QStringList &names);

} // namespace AuditDetails
