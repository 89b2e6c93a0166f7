#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

// Fills a format written with the platform's conversions: %@ (any value as text), %d %i
// %ld %lld %u %lu %x %X %o, %f %e %g with flags, width and precision ("%0.1f", "%.f",
// "%5.2f", "%-4d"), %c, %s, %% and positional forms ("%2$@", "%1$d"). Numbers are written
// with the C locale.
//
// Translations may carry other placeholders than the source text, so the filling never
// fails and never reads past the arguments: a placeholder without an argument becomes
// the empty text, unused arguments are ignored, a number conversion given a text that is
// no number writes the text as it is, a text conversion given a number writes the number,
// integer conversions write the whole value whatever its width, and an unknown conversion
// is copied as it stands.
QString formatText(const QString &format, const QVariantList &arguments);

// The source text translated for the interface language, then filled.
QString localizedFormat(const QString &source, const QVariantList &arguments);
