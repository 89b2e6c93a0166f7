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
    const QString plain = PlainText::shown(text);
    if (!imported)
        return plain;
    return plain.isEmpty() ? mark() : plain + QLatin1Char(' ') + mark();
}

} // namespace ImportedMark
