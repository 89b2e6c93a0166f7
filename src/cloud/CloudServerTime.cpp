/*
 * Parses the platform's time text by trimming it and trying two date parsers in turn.
 */
#include "cloud/CloudServerTime.h"

#include "foundation/dates/DateParsing.h"

std::optional<QDateTime> parseCloudServerTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (std::optional<QDateTime> time = formatType1ToGeneralDateUSA(trimmed))
        return time;
    return formatToGeneralDateUSA(trimmed);
}
