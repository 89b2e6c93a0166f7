#include "frame/progress/ProgressTexts.h"

#include "foundation/i18n/FormatText.h"

ProgressTexts ProgressTexts::forReport(qint64 total, qint64 done)
{
    ProgressTexts texts;
    const float p = total == 0 ? 0.0f : float(done) / float(total) * 100.0f;
    texts.barValue = double(p);
    texts.percent = formatText(QStringLiteral("%.f %@"), {double(p), QStringLiteral("%")});
    texts.count = localizedFormat(QStringLiteral("%ld/%ld"), {done, total});
    return texts;
}

ProgressTexts ProgressTexts::forShare(double share, qint64 total, qint64 done)
{
    ProgressTexts texts;
    const float p = float(share) * 100.0f;
    texts.barValue = double(p);
    texts.percent = formatText(QStringLiteral("%.f %@"), {double(p), QStringLiteral("%")});
    if (total > 0)
        texts.count = localizedFormat(QStringLiteral("%ld/%ld"), {done, total});
    return texts;
}

ProgressTexts ProgressTexts::idle()
{
    ProgressTexts texts;
    texts.percent = QStringLiteral("0%");
    texts.count = QStringLiteral("0 / 0");
    return texts;
}
