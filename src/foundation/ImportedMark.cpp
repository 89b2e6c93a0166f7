#include "foundation/ImportedMark.h"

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
    return text.isEmpty() ? mark() : text + QLatin1Char(' ') + mark();
}

} // namespace ImportedMark
