#pragma once

// Reads the reports back with the PDF tools of poppler and qpdf, which know nothing of how
// the reports were drawn. Every report is encrypted; the tools open it with the owner
// password (poppler refuses to extract text from a copy-protected file otherwise).

#include "reports/pdf/PdfProtection.h"

#include <QImage>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace PdfInspection {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

inline Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    Run r;
    if (!process.waitForFinished(120000)) {
        r.err = QStringLiteral("%1 did not finish").arg(program);
        return r;
    }
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

inline QString owner()
{
    return PdfProtection::ownerPassword();
}

// The text of one page (1-based), or of the whole document for page 0; pages end in \f.
inline QString text(const QString &pdf, int page = 0)
{
    QStringList args = {QStringLiteral("-opw"), owner(), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << pdf << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), args).out;
}

// The texts of every page, in order.
inline QStringList pages(const QString &pdf)
{
    QStringList pages = text(pdf).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.constLast().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

inline int pageCount(const QString &pdf)
{
    const Run r = run(QStringLiteral("pdfinfo"), {QStringLiteral("-opw"), owner(), pdf});
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(r.out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// One word as poppler places it: a box in page points, origin top left.
struct Word
{
    QString text;
    QRectF box;
    // The page's own coordinates (origin bottom left) of the box's left and bottom edges.
    qreal left() const { return box.left(); }
    qreal bottomUp() const { return 842.0 - box.bottom(); }
};

inline QList<Word> words(const QString &pdf, int page)
{
    const Run r = run(QStringLiteral("pdftotext"),
                      {QStringLiteral("-opw"), owner(), QStringLiteral("-bbox"), QStringLiteral("-enc"),
                       QStringLiteral("UTF-8"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                       QString::number(page), pdf, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Word> list;
    for (auto it = word.globalMatch(r.out); it.hasNext();) {
        const auto m = it.next();
        const qreal x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
        const qreal x1 = m.captured(3).toDouble(), y1 = m.captured(4).toDouble();
        QString t = m.captured(5);
        t.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        list.append({t, QRectF(QPointF(x0, y0), QPointF(x1, y1))});
    }
    return list;
}

// The first word that starts with `prefix`; an empty text when there is none.
inline Word findWord(const QList<Word> &words, const QString &prefix)
{
    for (const Word &w : words) {
        if (w.text.startsWith(prefix))
            return w;
    }
    return {};
}

// The page rendered at `dpi`; a null image when it could not be. Fine print needs a high
// resolution to show its true colour; `top` limits the rendering to the upper part of the
// page (in points), which is all such tests look at.
inline QImage render(const QString &pdf, int page, int dpi, qreal top = 842)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    QStringList args = {QStringLiteral("-opw"), owner(), QStringLiteral("-png"), QStringLiteral("-r"),
                        QString::number(dpi), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                        QString::number(page), QStringLiteral("-singlefile")};
    if (top < 842) {
        args << QStringLiteral("-x") << QStringLiteral("0") << QStringLiteral("-y") << QStringLiteral("0")
             << QStringLiteral("-W") << QString::number(qCeil(595 * dpi / 72.0)) << QStringLiteral("-H")
             << QString::number(qCeil(top * dpi / 72.0));
    }
    run(QStringLiteral("pdftoppm"), args << pdf << prefix);
    return QImage(prefix + QStringLiteral(".png"));
}

enum class Ink { None, Black, Red, Green, Blue, Other };

// The ink of the strongest-coloured pixels inside a box given in page points (origin top
// left) of a page rendered at `dpi`.
inline Ink inkIn(const QImage &image, const QRectF &points, int dpi)
{
    const qreal scale = dpi / 72.0;
    const QRect px = QRectF(points.topLeft() * scale, points.bottomRight() * scale).toAlignedRect() & image.rect();
    int black = 0, red = 0, green = 0, blue = 0, other = 0;
    for (int y = px.top(); y <= px.bottom(); ++y) {
        for (int x = px.left(); x <= px.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
                continue; // paper
            if (c.red() < 50 && c.green() < 50 && c.blue() < 50)
                ++black;
            else if (c.red() > 160 && c.green() < 110 && c.blue() < 110)
                ++red;
            else if (c.green() > 160 && c.red() < 110 && c.blue() < 110)
                ++green;
            else if (c.blue() > 160 && c.red() < 110 && c.green() < 110)
                ++blue;
            else
                ++other;
        }
    }
    const int coloured = std::max({red, green, blue});
    if (coloured > 0 && coloured >= black / 4) {
        if (coloured == red)
            return Ink::Red;
        if (coloured == green)
            return Ink::Green;
        return Ink::Blue;
    }
    if (black > 0)
        return Ink::Black;
    return other > 0 ? Ink::Other : Ink::None;
}

} // namespace PdfInspection

Q_DECLARE_METATYPE(PdfInspection::Ink)
