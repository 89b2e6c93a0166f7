#pragma once

#include <locale.h>

// The C libraries the program hands numbers to (the property-list reader, the workbook
// writer) print and parse them through the C locale, which Qt sets from the desktop at start:
// under a Spanish or German desktop "12.5" reads as 12 and a width is written "30,5", which
// spreadsheet programs refuse. While one of these lives, this thread reads and writes numbers
// with a point, whatever the desktop; everything else of the locale stays as it was.
// Lives on one thread: made and dropped on the thread that calls the library.
class CNumbers
{
public:
    CNumbers();
    ~CNumbers();
    CNumbers(const CNumbers &) = delete;
    CNumbers &operator=(const CNumbers &) = delete;

private:
    locale_t m_ours = static_cast<locale_t>(0);
    locale_t m_previous = static_cast<locale_t>(0);
};
