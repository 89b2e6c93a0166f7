#include "foundation/ImportedMark.h"

#include "foundation/PlainText.h"
#include "foundation/i18n/LocalizedStringManager.h"

namespace ImportedMark {

QString mark()
{
    return localizedString(QStringLiteral("[导入]"));
}

QString marked(const QString &text, bool imported)
{
    if (!imported)
        return text;
    // A direction override in the file's text would carry on into the mark and turn it round.
    const QString plain = PlainText::shown(text);
    return plain.isEmpty() ? mark() : plain + QLatin1Char(' ') + mark();
}

} // namespace ImportedMark
