#include "reports/files/ImportProgress.h"

#include <algorithm>

namespace {

// What each unit of work costs, in the time inflating a byte takes (measured on an import of
// 200,000 records and one of 40,000 entries). They only share out the bar.
constexpr double kParsePerByte = 6;
constexpr double kConvertPerRecord = 1500;
constexpr double kStorePerEntry = 30000;
// A record takes some 250 bytes of text: reading is about a thirteenth of a file of records.
constexpr double kReadingShare = 1.0 / (1 + kParsePerByte + kConvertPerRecord / 250);
// Where the count leaves the share until the import has ended.
constexpr double kBeforeTheEnd = 0.999;

double fraction(qint64 done, qint64 total)
{
    return total > 0 ? std::clamp(double(done) / double(total), 0.0, 1.0) : 0.0;
}

} // namespace

ImportSteps::ImportSteps(ImportProgressReport report)
    : m_report(std::move(report))
{
}

void ImportSteps::report(double share, qint64 done, qint64 total)
{
    m_share = std::max(m_share, std::min(share, 1.0));
    if (m_report)
        m_report(ImportProgress{m_share, done, total});
}

void ImportSteps::reading(qint64 inflated, qint64 expected)
{
    report(kReadingShare * fraction(inflated, expected));
}

void ImportSteps::read(qint64 textBytes, qint64 records, qint64 entries)
{
    const double parse = kParsePerByte * double(std::max<qint64>(textBytes, 1));
    const double convert = kConvertPerRecord * double(std::max<qint64>(records, 0));
    const double store = kStorePerEntry * double(std::max<qint64>(entries, 0));
    const double all = parse + convert + store;
    m_parseShare = parse / all;
    m_convertShare = convert / all;
    m_records = std::max<qint64>(records, 0);
    report(kReadingShare);
}

void ImportSteps::parsing(qint64 parsed, qint64 total)
{
    report(kReadingShare + (1 - kReadingShare) * m_parseShare * fraction(parsed, total));
}

void ImportSteps::converting(qint64 done, qint64 total)
{
    m_done = done;
    m_total = total;
    // Records come first, then the entries: told apart by the count the text gave. Every
    // record and entry counted is not the end yet (finished() is).
    const qint64 records = std::min(m_records, total);
    const double storeShare = 1 - m_parseShare - m_convertShare;
    const double rest = m_parseShare + m_convertShare * fraction(std::min(done, records), records)
                        + storeShare * fraction(done - records, total - records);
    report(std::min(kReadingShare + (1 - kReadingShare) * rest, kBeforeTheEnd), done, total);
}

void ImportSteps::finished()
{
    report(1, m_done, m_total);
}
