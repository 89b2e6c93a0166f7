/*
 * Small formatting helpers for the workbooks' creation line, figures and time spans.
 */
#include "reports/xlsx/ReportTexts.h"

#include "foundation/i18n/LocalizedStringManager.h"
#include "reports/common/ReadingTexts.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace ReportTexts {

QString creationLine(const DisplayDates &dates)
{
    return ReadingTexts::fillFormat(localizedString(u"文件创建于:%@"_s), {dates.text(QDateTime::currentDateTime())});
}

QByteArray oneDecimal(double value)
{
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%0.1f", value);
    // snprintf returns the full length even when it had to cut the text, and a negative number on
    // failure. For 1e100 it returns 103, which is clamped to the 63 characters held; a failure
    // gives an empty array.
    return QByteArray(buffer, qMax(0, qMin(n, int(sizeof buffer) - 1)));
}

std::optional<qint64> periodSeconds(const std::optional<QDateTime> &first, const std::optional<QDateTime> &last)
{
    if (!first || !last || !first->isValid() || !last->isValid())
        return std::nullopt;
    return (last->toMSecsSinceEpoch() - first->toMSecsSinceEpoch()) / 1000;
}

} // namespace ReportTexts
