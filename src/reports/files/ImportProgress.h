#pragma once

#include <QtGlobal>

#include <functional>

// How far the import of a data file is, for a progress display.
struct ImportProgress
{
    // Of the whole import's work, from 0 to 1: reading the file, parsing its text, taking
    // its records into the reading and storing its signatures and audit entries.
    double share = 0;
    // The records taken into the reading, then the entries stored, of all of them; total
    // is 0 until they are known.
    qint64 done = 0;
    qint64 total = 0;
};

using ImportProgressReport = std::function<void(const ImportProgress &progress)>;

// Shares an import's progress among its steps by what each costs, so that the share grows at
// about an even pace whatever the file holds. Reading (inflating the text and counting what
// it holds) takes a fixed share; once the text is read, parsing it, converting its records
// and storing its entries share the rest by its size and the counts it gave. The share
// never goes back. Reports go to `report` on the thread of the step.
class ImportSteps
{
public:
    explicit ImportSteps(ImportProgressReport report);

    // `inflated` bytes of the text of `expected` read.
    void reading(qint64 inflated, qint64 expected);
    // The text is read: its bytes, and about how many records and entries it holds.
    void read(qint64 textBytes, qint64 records, qint64 entries);
    // `parsed` bytes of the text of `total` parsed.
    void parsing(qint64 parsed, qint64 total);
    // `done` of `total`: the records converted, then the entries stored. Never whole: what
    // follows the last of them (settling the data set's id, the commit, the import's own
    // audit entry) is still the import's.
    void converting(qint64 done, qint64 total);
    // Everything is done and stored: the import is whole.
    void finished();

private:
    void report(double share, qint64 done = 0, qint64 total = 0);

    ImportProgressReport m_report;
    double m_share = 0;
    // Of the rest after reading, the share of each step.
    double m_parseShare = 0;
    double m_convertShare = 0;
    qint64 m_records = 0;
    qint64 m_done = 0;
    qint64 m_total = 0;
};
