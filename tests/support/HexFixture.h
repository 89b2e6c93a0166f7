#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A binary fixture written by hand as text, one field per line, so that it can be reviewed
// against the byte tables:
//
//   # a comment, to the end of the line
//   size 450            the fixture's length; bytes no line gives take the fill value
//   fill 5A             the value of bytes no line gives (00 unless said)
//   84: 00 57           # TempAlarmHigh1 8.7
//   316: "Freezer 7" 00*16
//   30: F6 | 0F         # only the bits 0F of this byte are written back
//   74: FF 38 => 00 00  # read as -200, written back as 0
//   39: C7 | -          # read only: never written back
//   40: 19 0B 02 03 09 0F 00 | *   # written back, with a value the fixture cannot know
//
// A line starts with its decimal offset; lines stand in ascending order and must not
// overlap. Bytes are hexadecimal, in pairs ("0BB8" or "0B B8"), "text" in double quotes
// (its UTF-8 bytes), or XX*N for N bytes of XX. After "|" come as many mask bytes (or "-"
// for none) saying which bits a writer puts back when it re-encodes the decoded fields;
// without it every bit of the line is written. After "=>" come the bytes the writer puts
// there, when they differ from the bytes read; "| *" marks bytes that are written with a
// value the fixture cannot give (the computer's clock). Bytes no line gives are never
// written.
struct HexFixture
{
    QByteArray bytes;       // what the logger hands over
    QByteArray writtenMask; // bits a re-encoding writes
    QByteArray written;     // what it writes there
    QByteArray unchecked;   // bytes written with a value the fixture does not give

    static std::optional<HexFixture> load(const QString &path, QString *error);

    // Runs `encode` over a buffer of zeros and over one of 0xFF bytes, both of the fixture's
    // size: every bit of the mask must come out as `written` says in both, every other bit
    // as it was handed. Answers one line per byte that differs.
    QStringList writerDifferences(const std::function<void(QByteArray &)> &encode) const;
};
