/*
 * Builds the display text of imported items: each public function first makes its kind of text fit
 * to show, then withMark() appends the translated mark.
 */
#include "foundation/ImportedMark.h"

#include "foundation/AuditDetails.h"
#include "foundation/PlainText.h"
#include "foundation/i18n/LocalizedStringManager.h"

namespace ImportedMark {

QString mark()
{
    return localizedString(QStringLiteral("[导入]"));
}

namespace {

// Expects text already prepared for display. An empty text gives the mark alone, without a leading
// space.
QString withMark(const QString &shown, bool imported)
{
    if (!imported)
        return shown;
    return shown.isEmpty() ? mark() : shown + QLatin1Char(' ') + mark();
}

} // namespace

QString marked(const QString &text, bool imported)
{
    return withMark(PlainText::shown(text), imported);
}

QString markedDetail(const QString &detail, bool imported, const QStringList &names)
{
    return withMark(AuditDetails::shown(detail, names), imported);
}

QString markedName(const QString &name, bool imported)
{
    return withMark(PlainText::shownName(name), imported);
}

} // namespace ImportedMark
