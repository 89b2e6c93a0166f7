/*
 * Checks the text against a strict pattern before converting it, so the accepted spelling is set
 * by the patterns and not by what the converter tolerates.
 */
#include "pages/devicesetting/presets/picker/PresetFieldNumber.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

qint64 presetFieldNumber(const QString &text)
{
    static const QRegularExpression decimalPattern(
        QStringLiteral("\\A[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?\\z"));
    static const QRegularExpression integerPattern(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    bool ok = false;
    if (text.contains(QLatin1Char('.'))) {
        if (!decimalPattern.match(text).hasMatch())
            return 0;
        // Truncating comes before the range test: "-7.9" gives -7 and "1.5e3" gives 1500.
        const double d = std::trunc(QLocale::c().toDouble(text, &ok));
        // 2^63 itself is out of range, so the bound is exclusive on both sides' magnitude.
        if (!ok || !std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
            return 0;
        // The cast is defined only for values inside the range just tested.
        return qint64(d);
    }
    if (!integerPattern.match(text).hasMatch())
        return 0;
    const qint64 n = QLocale::c().toLongLong(text, &ok);
    return ok ? n : 0;
}
