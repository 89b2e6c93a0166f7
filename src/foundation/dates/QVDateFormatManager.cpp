/*
 * Hands out shared, immutable formatters, building each one only when it is not at hand. The
 * overloads that take a locale identifier or no locale make a QLocale and pass on to the QLocale
 * overload, which ends in cached() under one mutex. Pattern requests first try the formatter the
 * calling thread was last given, so a run of equal requests takes no lock.
 */
#include "foundation/dates/QVDateFormatManager.h"

#include <QMutexLocker>

QVDateFormatManager *QVDateFormatManager::sharedFactory()
{
    // Never deleted, so it can still be used while other static objects are destroyed at exit.
    static QVDateFormatManager *instance = new QVDateFormatManager;
    return instance;
}

QVDateFormatManager::QVDateFormatManager()
    : loadedDataFormatters(15)
{
}

QString QVDateFormatManager::patternKey(const QString &pattern, const QLocale &locale)
{
    return pattern + u'|' + locale.name();
}

QString QVDateFormatManager::styleKey(int dateStyle, int timeStyle, const QLocale &locale)
{
    return QStringLiteral("d%1|t%2%3").arg(dateStyle).arg(timeStyle).arg(locale.name());
}

template <typename Make>
QVDateFormatterPtr QVDateFormatManager::cached(const QString &key, Make make)
{
    // Held while make() runs too, so two threads asking for the same key do not build it twice.
    // The mutex is not recursive: make() must not call back into the manager.
    QMutexLocker locker(&m_lock);
    if (const QVDateFormatterPtr *found = loadedDataFormatters.object(key))
        return *found;
    auto formatter = std::make_shared<const QVDateFormatter>(make());
    // The cache owns this heap-allocated pointer, and a cost of 1 makes its limit a count of
    // formatters. Eviction deletes only the cache's reference.
    loadedDataFormatters.insert(key, new QVDateFormatterPtr(formatter), 1);
    return formatter;
}

QVDateFormatterPtr QVDateFormatManager::dateFormatterWithFormat(const QString &pattern, const QLocale &locale)
{
    // Tables and reports ask once per row, and a row's date costs about as much as making
    // the shared cache's key and taking its lock: each thread keeps the formatter it was
    // last given at hand. A formatter depends on nothing but its pattern and locale.
    struct LastGiven
    {
        const QVDateFormatManager *manager = nullptr;
        QString pattern;
        QLocale locale;
        QVDateFormatterPtr formatter;
    };
    thread_local LastGiven last;
    // The manager is compared as well because the thread's slot is shared by all instances of the
    // class.
    if (last.formatter && last.manager == this && last.pattern == pattern && last.locale == locale)
        return last.formatter;
    QVDateFormatterPtr formatter = cached(patternKey(pattern, locale), [&] { return QVDateFormatter(pattern, locale); });
    last = LastGiven{this, pattern, locale, formatter};
    return formatter;
}

QVDateFormatterPtr QVDateFormatManager::dateFormatterWithFormat(const QString &pattern, const QString &localeIdentifier)
{
    return dateFormatterWithFormat(pattern, QLocale(localeIdentifier));
}

QVDateFormatterPtr QVDateFormatManager::dateFormatterWithFormat(const QString &pattern)
{
    return dateFormatterWithFormat(pattern, QLocale());
}

QVDateFormatterPtr QVDateFormatManager::dateFormatterWithDateStyle(int dateStyle, int timeStyle, const QLocale &locale)
{
    return cached(styleKey(dateStyle, timeStyle, locale), [&] { return QVDateFormatter(dateStyle, timeStyle, locale); });
}

QVDateFormatterPtr QVDateFormatManager::dateFormatterWithDateStyle(int dateStyle, int timeStyle,
                                                                   const QString &localeIdentifier)
{
    return dateFormatterWithDateStyle(dateStyle, timeStyle, QLocale(localeIdentifier));
}

QVDateFormatterPtr QVDateFormatManager::dateFormatterWithDateStyle(int dateStyle, int timeStyle)
{
    return dateFormatterWithDateStyle(dateStyle, timeStyle, QLocale());
}
