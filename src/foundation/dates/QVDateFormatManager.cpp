#include "foundation/dates/QVDateFormatManager.h"

#include <QMutexLocker>

QVDateFormatManager *QVDateFormatManager::sharedFactory()
{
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
    QMutexLocker locker(&m_lock);
    if (const QVDateFormatterPtr *found = loadedDataFormatters.object(key))
        return *found;
    auto formatter = std::make_shared<const QVDateFormatter>(make());
    loadedDataFormatters.insert(key, new QVDateFormatterPtr(formatter), 1);
    return formatter;
}

QVDateFormatterPtr QVDateFormatManager::dateFormatterWithFormat(const QString &pattern, const QLocale &locale)
{
    return cached(patternKey(pattern, locale), [&] { return QVDateFormatter(pattern, locale); });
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
