#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// Reads back what the tests need of an xlsx workbook, from the zip parts and the XML
// alone: sheets in order, cells with their kind and style, merged ranges, column widths,
// protection and pictures. Independent of the writer, so a layout fault shared by writer
// and reader cannot pass.
namespace XlsxReader {

struct Style
{
    QString horizontal;
    QString vertical;
    QString fontColour; // "RRGGBB", empty for the default colour
    double fontSize = 0;
};

struct Cell
{
    enum Kind { Blank, Number, Text };
    Kind kind = Blank;
    QString text;
    double number = 0;
    Style style;
};

struct Sheet
{
    QString name;
    QMap<QPair<int, int>, Cell> cells; // (row, column), 0-based
    QStringList merges;                // "A1:E1"
    QMap<int, double> widths;          // column (0-based) → width as stored
    std::optional<QString> protectionHash; // the password hash when the sheet is protected
    QList<QByteArray> pictures;

    // The cell at an "A1" reference, or nothing.
    const Cell *cell(const QString &ref) const;
    // The cell's text (a number is written with %g); empty when there is no cell.
    QString text(const QString &ref) const;
    // The last row (0-based) holding a cell; -1 when empty.
    int lastRow() const;
};

struct Workbook
{
    QList<Sheet> sheets;
    QStringList sheetNames() const;
    const Sheet *sheet(const QString &name) const;
};

// Nothing, with the reason in `error`, when the file is no readable workbook.
std::optional<Workbook> read(const QString &path, QString *error);

// (row, column) of an "A1" reference; (-1, -1) for a malformed one.
QPair<int, int> position(const QString &ref);

// The 16-bit password hash spreadsheet programs keep for a protected sheet, as in the
// published legacy password algorithm.
quint16 legacyPasswordHash(const QByteArray &password);

} // namespace XlsxReader
