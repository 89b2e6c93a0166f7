#pragma once

#include "foundation/dates/QVDateFormatter.h"

#include <QCache>
#include <QLocale>
#include <QMutex>
#include <QString>

#include <memory>

using QVDateFormatterPtr = std::shared_ptr<const QVDateFormatter>;

// The process-wide cache of date formatters: the record decoders ask for the same few
// patterns once per record, up to 100 000 times per read. Holds at most 15 formatters; a
// formatter dropped from the cache stays valid for whoever still holds it and is simply
// made again on its next request. Safe from any thread.
class QVDateFormatManager
{
public:
    static QVDateFormatManager *sharedFactory();

    QVDateFormatterPtr dateFormatterWithFormat(const QString &pattern, const QLocale &locale);
    QVDateFormatterPtr dateFormatterWithFormat(const QString &pattern, const QString &localeIdentifier);
    // In the computer's current locale.
    QVDateFormatterPtr dateFormatterWithFormat(const QString &pattern);

    QVDateFormatterPtr dateFormatterWithDateStyle(int dateStyle, int timeStyle, const QLocale &locale);
    QVDateFormatterPtr dateFormatterWithDateStyle(int dateStyle, int timeStyle, const QString &localeIdentifier);
    QVDateFormatterPtr dateFormatterWithDateStyle(int dateStyle, int timeStyle);

    // Cache keys: "pattern|locale" and "d<date style>|t<time style><locale>".
    static QString patternKey(const QString &pattern, const QLocale &locale);
    static QString styleKey(int dateStyle, int timeStyle, const QLocale &locale);

    QVDateFormatManager();

private:
    template <typename Make>
    QVDateFormatterPtr cached(const QString &key, Make make);

    QMutex m_lock;
    QCache<QString, QVDateFormatterPtr> loadedDataFormatters;
};
