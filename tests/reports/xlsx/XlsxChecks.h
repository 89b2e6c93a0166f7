/*
 * Compares cells of a read-back sheet with short text expectations and fails the running Qt test
 * at the first mismatch. checkCells hands the strings one by one to checkCell, which finds the
 * cell, compares its text and kind, and then takes the wanted look from expectedFormat. QVERIFY2
 * and QCOMPARE return just from the function they stand in, so callers learn of a failure through
 * QTest::currentTestFailed.
 */
#pragma once

#include "XlsxReader.h"

#include <QTest>

// Expectations on cells written as "REF|format|text", where format names one of the
// report formats, "number" (a number cell in the body format), "any" (format not
// checked) or "absent" (no cell at all; text ignored).
namespace XlsxChecks {

// An empty colour matches a cell whose font has no eight-digit rgb value, since the reader leaves
// fontColour empty then.
struct ExpectedFormat
{
    const char *name;
    const char *horizontal;
    double size;
    const char *colour;
};

inline const ExpectedFormat *expectedFormat(const QString &name)
{
    static const ExpectedFormat formats[] = {
        {"title", "center", 18, "0000FF"}, {"creation", "right", 14, ""}, {"section", "left", 14, ""},
        {"body", "left", 10, ""},          {"high", "left", 10, "FF0000"}, {"low", "left", 10, "0000FF"},
        {"mark", "left", 10, "00FF00"},    {"number", "left", 10, ""},
    };
    for (const ExpectedFormat &look : formats) {
        if (name == QLatin1StringView(look.name))
            return &look;
    }
    return nullptr;
}

inline void checkCell(const XlsxReader::Sheet &sheet, const QString &expectation)
{
    const QStringList parts = expectation.split(u'|');
    // Guards the indexing below. Even an absent cell needs its second bar, as in "A81|absent|",
    // and the text itself cannot contain a bar.
    QVERIFY2(parts.size() == 3, qPrintable(expectation));
    const QString &ref = parts[0], &format = parts[1], &text = parts[2];
    const XlsxReader::Cell *cell = sheet.cell(ref);
    if (format == QLatin1StringView("absent")) {
        QVERIFY2(!cell, qPrintable(ref + QStringLiteral(" holds \"") + sheet.text(ref) + QStringLiteral("\"")));
        return;
    }
    QVERIFY2(cell, qPrintable(ref + QStringLiteral(" missing in ") + sheet.name));
    QCOMPARE(sheet.text(ref), text);
    // The kind is checked apart from the text because the number 3 and the string "3" both read
    // back as "3". Outside the number format, an empty expected text skips this check, so a Blank
    // cell can match.
    if (format == QLatin1StringView("number"))
        QVERIFY2(cell->kind == XlsxReader::Cell::Number, qPrintable(ref + QStringLiteral(" is not a number")));
    else if (!text.isEmpty())
        QVERIFY2(cell->kind == XlsxReader::Cell::Text, qPrintable(ref + QStringLiteral(" is not a text")));
    if (format == QLatin1StringView("any"))
        return;
    const ExpectedFormat *look = expectedFormat(format);
    QVERIFY2(look, qPrintable(QStringLiteral("unknown format ") + format));
    // The sizes in the table are whole numbers, so comparing doubles exactly is enough here.
    // Vertical centring is common to the whole table and therefore has no column of its own.
    QVERIFY2(cell->style.horizontal == QLatin1StringView(look->horizontal) && cell->style.vertical == QLatin1StringView("center")
                 && cell->style.fontSize == look->size && cell->style.fontColour == QLatin1StringView(look->colour),
             qPrintable(ref + QStringLiteral(" is not in the ") + format + QStringLiteral(" format: ") + cell->style.horizontal + QStringLiteral(" ")
                        + QString::number(cell->style.fontSize) + QStringLiteral(" ") + cell->style.fontColour));
}

inline void checkCells(const XlsxReader::Sheet &sheet, const QStringList &expectations)
{
    for (const QString &expectation : expectations) {
        checkCell(sheet, expectation);
        if (QTest::currentTestFailed())
            return;
    }
}

// Every merged range of the sheet lies within one row.
inline bool mergesWithinRows(const XlsxReader::Sheet &sheet)
{
    // "A1:D1" gives row 0 at both ends and passes; "A1:A2" gives rows 0 and 1 and fails.
    for (const QString &range : sheet.merges) {
        const QStringList ends = range.split(u':');
        if (ends.size() != 2 || XlsxReader::position(ends[0]).first != XlsxReader::position(ends[1]).first)
            return false;
    }
    return true;
}

} // namespace XlsxChecks
