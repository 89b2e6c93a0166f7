#pragma once

#include "foundation/i18n/CNumbers.h"

#include <QString>
#include <QStringList>

#include <xlsxwriter.h>

#include <cstdint>

// One workbook being written with libxlsxwriter. The library writes a file of its own
// beside the destination; only a workbook that closed without error is renamed into
// place, so a failed export never leaves a half-written file nor spoils an older one.
//
// Every write of every sheet goes through XlsxSheet, which keeps the first error: a
// workbook with a cell that could not be written is a failed export, not a report with a
// hole in it.
class XlsxBook
{
public:
    // `constantMemory` streams each sheet's rows to disk as they are written: rows must
    // then be written in order, each merged range within one row.
    XlsxBook(const QString &path, bool constantMemory);
    ~XlsxBook();
    XlsxBook(const XlsxBook &) = delete;
    XlsxBook &operator=(const XlsxBook &) = delete;

    // False (with the reason) when the destination cannot be written; nothing else works
    // then.
    bool isOpen() const { return m_workbook != nullptr; }
    const QString &errorString() const { return m_error; }

    lxw_workbook *workbook() const { return m_workbook; }
    // A sheet named after `name`, made acceptable to spreadsheet programs.
    lxw_worksheet *addSheet(const QString &name);
    // A format with horizontal alignment, vertical centring, font size and an optional
    // 24-bit font colour (negative: the default colour).
    lxw_format *addFormat(lxw_format_alignments horizontal, double fontSize, int fontColour = -1);

    // Notes the first failure of a write.
    void noteError(lxw_error error, const char *what);

    // Writes the workbook and renames it into place. False with the reason when any
    // earlier write failed or the file could not be written.
    bool close();

private:
    void discard();

    // First, so that the workbook is written, closed and dropped with points in its numbers:
    // the library prints widths, heights and values through the C locale. A book is written
    // on the thread that made it.
    CNumbers m_points;
    QString m_path;
    QString m_partPath;
    lxw_workbook *m_workbook = nullptr;
    QStringList m_sheetNames;
    QString m_error;
    lxw_error m_firstError = LXW_NO_ERROR;
};
