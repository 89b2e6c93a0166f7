#include "frame/progress/ProgressTexts.h"

#include "foundation/i18n/FormatText.h"

namespace {

// "31 %". A work that is not whole never reads "100 %", however little is left: rounded,
// 99.6 % said the work had ended while its last part (the commit of an import's entries)
// still ran and its Cancel could still stop it.
QString percentText(float p, bool whole)
{
    double shown = double(p);
    if (!whole && shown >= 99.5 && shown < 100.5)
        shown = 99;
    return formatText(QStringLiteral("%.f %@"), {shown, QStringLiteral("%")});
}

} // namespace

ProgressTexts ProgressTexts::forReport(qint64 total, qint64 done)
{
    ProgressTexts texts;
    const float p = total == 0 ? 0.0f : float(done) / float(total) * 100.0f;
    texts.barValue = double(p);
    texts.percent = percentText(p, done >= total);
    texts.count = localizedFormat(QStringLiteral("%ld/%ld"), {done, total});
    return texts;
}

ProgressTexts ProgressTexts::forShare(double share, qint64 total, qint64 done)
{
    ProgressTexts texts;
    const float p = float(share) * 100.0f;
    texts.barValue = double(p);
    texts.percent = percentText(p, share >= 1.0);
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
