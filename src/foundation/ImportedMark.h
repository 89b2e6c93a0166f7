#pragma once

#include <QString>

// Signatures and audit entries taken over from data files are shown as what they are,
// wherever they appear (lists, reports, workbooks): the text carries a translated mark.
namespace ImportedMark {

// The translated mark, e.g. "[imported]".
QString mark();
// `text` followed by the mark when `imported` (the text without the characters that steer
// display, PlainText::shown), else `text` unchanged.
QString marked(const QString &text, bool imported);

} // namespace ImportedMark
