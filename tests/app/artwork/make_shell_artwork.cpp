// Draws the shell's artwork into a source tree: make_shell_artwork <source folder>.
//   resources/images/toolbar_<name>.png and toolbar_<name>_selected.png (61 x 36 points at 2x)
//   packaging/icons/hicolor/<n>x<n>/apps/com.corvane.CorvaneLog.png and the scalable
//   packaging/icons/hicolor/scalable/apps/com.corvane.CorvaneLog.svg, the same drawing
//   resources/images/app_icon_<n>.png (the copy the program carries for itself)
//   resources/help/help.pdf and resources/help/帮助.pdf from docs/help/help.{en,zh}.txt
//   resources/images/0x01.png and 编组 2.png, the status panel's logger picture and the
//   picture it shows while no logger is connected (80 x 130 points at 2x)
//   resources/images/icon_<kind>.png and image_<kind>.png, the preset catalogue's category
//   icons and pictures (PresetArtwork.h)

#include "PresetArtwork.h"

#include "reports/pdf/PdfToUnicode.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextStream>

#include <cmath>
#include <functional>

// Must stand before the qpdf headers, which read it: at 4 they do without their old PointerHolder
// and hand out std::shared_ptr, the type in which writeSearchable takes stream data.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

using Glyph = std::function<void(QPainter &)>; // draws in a 30 x 30 box at the origin

// The pen colours of the two toolbar variants; main draws each glyph once in each.
const QColor kNormal(0x5A, 0x60, 0x70);
const QColor kSelected(0x2A, 0x64, 0xEE);

void gear(QPainter &p)
{
    QPainterPath teeth;
    // A tooth is a 5 x 6 box reaching from 7 to 13 units above the centre, turned in steps of 45
    // degrees. Its foot lies inside the ring of radius 8.5, so no gap shows between them.
    for (int i = 0; i < 8; ++i) {
        QTransform t;
        t.translate(15, 15);
        t.rotate(i * 45);
        teeth.addPolygon(t.map(QPolygonF(QRectF(-2.5, -13, 5, 6))));
    }
    p.save();
    // Only the teeth are filled, in the pen's colour; the restore below brings back the empty
    // brush, so the two circles stay outlines.
    p.setBrush(p.pen().color());
    p.drawPath(teeth.simplified());
    p.restore();
    p.drawEllipse(QPointF(15, 15), 8.5, 8.5);
    p.drawEllipse(QPointF(15, 15), 3.5, 3.5);
}

void logger(QPainter &p)
{
    p.drawRoundedRect(QRectF(6, 2, 18, 26), 4, 4);
    p.drawRect(QRectF(9.5, 6, 11, 9));
    // The curve keeps within the display box: x from 10.5 to 19.5 inside 9.5 to 20.5, y from 8 to
    // 13 inside 6 to 15.
    p.drawPolyline(QPolygonF({QPointF(10.5, 13), QPointF(13, 10), QPointF(15.5, 12), QPointF(19.5, 8)}));
    p.drawLine(QPointF(11, 21), QPointF(19, 21));
}

void clockFace(QPainter &p)
{
    p.drawEllipse(QPointF(15, 15), 12, 12);
    // The long hand, 7 units, points to twelve; the other, about 5.8 units, points close to four.
    p.drawLine(QPointF(15, 15), QPointF(15, 8));
    p.drawLine(QPointF(15, 15), QPointF(20, 18));
}

void shield(QPainter &p)
{
    QPainterPath path;
    path.moveTo(15, 2);
    path.lineTo(26, 6);
    // The right side, mirrored by the next curve about x = 15 (26 pairs with 4, and 21 with 9).
    // Change one and the other must follow. Closing the path draws the upper left edge.
    path.cubicTo(26, 18, 21, 24, 15, 28);
    path.cubicTo(9, 24, 4, 18, 4, 6);
    path.closeSubpath();
    p.drawPath(path);
    p.drawPolyline(QPolygonF({QPointF(10, 15), QPointF(14, 19), QPointF(20, 11)}));
}

void sliders(QPainter &p)
{
    const double ys[] = {7, 15, 23};
    const double knobs[] = {19, 10, 21};
    for (int i = 0; i < 3; ++i) {
        p.drawLine(QPointF(4, ys[i]), QPointF(26, ys[i]));
        p.save();
        // The knob is drawn after its line and filled with white, which hides the line inside it.
        // These fills stay white in both colour variants.
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(knobs[i], ys[i]), 3, 3);
        p.restore();
    }
}

void target(QPainter &p)
{
    p.drawEllipse(QPointF(15, 15), 11, 11);
    p.drawEllipse(QPointF(15, 15), 4, 4);
    // Each hair starts 14 units from the centre, crosses the outer ring at 11 and stops at 7,
    // which leaves a gap of 3 before the inner ring.
    p.drawLine(QPointF(15, 1), QPointF(15, 8));
    p.drawLine(QPointF(15, 22), QPointF(15, 29));
    p.drawLine(QPointF(1, 15), QPointF(8, 15));
    p.drawLine(QPointF(22, 15), QPointF(29, 15));
}

void circledText(QPainter &p, const QString &text)
{
    p.drawEllipse(QPointF(15, 15), 12, 12);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels counts in the glyph's own units, so it does not depend on the device's
    // resolution; the text box is centred on (15, 15) like the circle.
    font.setPixelSize(16);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(3, 3, 24, 24), Qt::AlignCenter, text);
}

void person(QPainter &p)
{
    p.drawEllipse(QPointF(15, 10), 5.5, 5.5);
    QPainterPath shoulders;
    shoulders.moveTo(4, 28);
    // The curve peaks halfway at y = 21.25, that is (28 + 3 * 19 + 3 * 19 + 28) / 8, clear of the
    // head, which ends at 15.5.
    shoulders.cubicTo(4, 19, 26, 19, 26, 28);
    p.drawPath(shoulders);
}

// Sets up the painter for a glyph: round strokes in the given colour and no fill. A glyph that
// needs a brush sets it itself, between save and restore.
QImage toolbarIcon(const Glyph &glyph, const QColor &colour)
{
    // 61 x 36 points at two pixels each. The fill is needed because a new image's pixels are
    // undefined.
    QImage image(122, 72, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    // Centres the 30 x 30 box: (61 - 30) / 2 = 15.5 across and (36 - 30) / 2 = 3 down. It follows
    // the scale, so these are points.
    p.translate(15.5, 3);
    p.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    glyph(p);
    return image;
}

// A USB logger seen from the front: plug on top, display with a reading, a key below.
// `present` false draws the empty place of one, dashed and grey.
QImage loggerPicture(bool present)
{
    QImage image(160, 260, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    // Both variants share the geometry below and differ only in pen, fills and reading, so the two
    // pictures line up when one replaces the other.
    const QColor outline = present ? QColor(0x3C, 0x46, 0x5A) : QColor(0xB4, 0xBA, 0xC6);
    QPen pen(outline, 2.0, present ? Qt::SolidLine : Qt::DashLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // The plug.
    p.setBrush(present ? QColor(0xC8, 0xCE, 0xD8) : QColor(Qt::transparent));
    // The plug ends at y = 22 (4 + 18), just where the body begins.
    p.drawRoundedRect(QRectF(28, 4, 24, 18), 3, 3);
    p.drawRect(QRectF(34, 8, 4, 5));
    p.drawRect(QRectF(42, 8, 4, 5));
    // The body.
    QLinearGradient face(0, 22, 0, 126);
    // The gradient spans the body from its top at 22 to its bottom at 126 (22 + 104). In the empty
    // variant both stops are transparent, which leaves only the dashed outline.
    face.setColorAt(0, present ? QColor(0xFF, 0xFF, 0xFF) : QColor(Qt::transparent));
    face.setColorAt(1, present ? QColor(0xE6, 0xEA, 0xF1) : QColor(Qt::transparent));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(8, 22, 64, 104), 12, 12);
    // The display.
    p.setBrush(present ? QColor(0x2A, 0x64, 0xEE) : QColor(Qt::transparent));
    p.drawRoundedRect(QRectF(16, 34, 48, 34), 4, 4);
    if (present) {
        // The reading is written with the pen, so the pen turns white here and is set back
        // afterwards; otherwise the key's outline would be white too.
        p.setPen(Qt::white);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(16, 34, 48, 34), Qt::AlignCenter, QStringLiteral("25.3°"));
        p.setPen(pen);
    }
    // The key.
    p.setBrush(present ? QColor(0xC8, 0xCE, 0xD8) : QColor(Qt::transparent));
    p.drawEllipse(QPointF(40, 96), 10, 10);
    return image;
}

QImage applicationIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);
    QLinearGradient face(0, 16, 0, 240);
    face.setColorAt(0, QColor(0x4A, 0x80, 0xF5));
    face.setColorAt(1, QColor(0x1F, 0x4F, 0xC8));
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawRoundedRect(QRectF(16, 16, 224, 224), 48, 48);
    // A thermometer beside a recorded curve.
    p.setPen(QPen(Qt::white, 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(72, 60), QPointF(72, 150));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(72, 172), 22, 22);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(112, 170), QPointF(140, 120), QPointF(164, 146), QPointF(200, 80)}));
    // An alpha of 150 out of 255 is the stroke-opacity of 0.59 in the SVG below.
    p.setPen(QPen(QColor(255, 255, 255, 150), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(112, 196), QPointF(204, 196));
    return image;
}

// applicationIcon as SVG, shape for shape.
QByteArray applicationIconSvg()
{
    // The literal needs its own delimiter because the text contains a closing bracket followed by
    // a quote, after url(#face), which would end a plain raw string. Its numbers and colours
    // repeat those of applicationIcon, so a change to one has to be made in both.
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <defs>
    <linearGradient id="face" x1="0" y1="16" x2="0" y2="240" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="#4A80F5"/>
      <stop offset="1" stop-color="#1F4FC8"/>
    </linearGradient>
  </defs>
  <rect x="16" y="16" width="224" height="224" rx="48" ry="48" fill="url(#face)"/>
  <g fill="none" stroke="#FFFFFF" stroke-width="14" stroke-linecap="round" stroke-linejoin="round">
    <line x1="72" y1="60" x2="72" y2="150"/>
    <circle cx="72" cy="172" r="22" fill="#FFFFFF"/>
    <polyline points="112,170 140,120 164,146 200,80"/>
  </g>
  <line x1="112" y1="196" x2="204" y2="196" stroke="#FFFFFF" stroke-opacity="0.59" stroke-width="6" stroke-linecap="round"/>
</svg>
)svg";
}

bool saveText(const QByteArray &text, const QString &path)
{
    // Creates missing parent folders. Its result is not looked at, since a folder that could not
    // be made shows up as a failed open.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A short write counts as a failure, just as an open that fails.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        QTextStream(stderr) << "cannot write " << path << "\n";
        return false;
    }
    return true;
}

bool save(const QImage &image, const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    // QImage picks the format from the path's ending, so the path has to carry one, such as .png.
    if (!image.save(path)) {
        QTextStream(stderr) << "cannot write " << path << "\n";
        return false;
    }
    return true;
}

// The manual's text: "# " title, "## " headings, "- " and "1. " list items, paragraphs.
QString manualHtml(const QString &text)
{
    // Works line by line. `list` holds the tag of the list now open, "ul" or "ol", and is empty
    // outside one, which is how neighbouring items end up in the same list.
    QString html;
    QString list;
    const auto closeList = [&] {
        // Does nothing when no list is open, so it can be called before any line.
        if (!list.isEmpty())
            html += QStringLiteral("</%1>").arg(list);
        list.clear();
    };
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        const bool bullet = line.startsWith(QLatin1String("- "));
        const int dot = line.indexOf(QLatin1String(". "));
        // The dot must follow one or two characters that read as a number above zero: "12. Save"
        // is an item, while "100. Save", "0. Save" and "a. Save" are paragraphs.
        const bool numbered = dot > 0 && dot < 3 && line.left(dot).toInt() > 0;
        // A blank line ends a list as well, so an item after it opens a new one.
        if (!bullet && !numbered)
            closeList();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("## "))) {
            html += QStringLiteral("<h2>%1</h2>").arg(line.mid(3).toHtmlEscaped());
        } else if (line.startsWith(QLatin1String("# "))) {
            html += QStringLiteral("<h1>%1</h1>").arg(line.mid(2).toHtmlEscaped());
        } else if (bullet || numbered) {
            const QString kind = bullet ? QStringLiteral("ul") : QStringLiteral("ol");
            // A change from bullets to numbers without a line between closes the one list before
            // the other opens.
            if (list != kind) {
                closeList();
                list = kind;
                html += QStringLiteral("<%1>").arg(kind);
            }
            // Drops the mark, "- " or the number with its dot and space; the numbers shown come
            // from the list itself. Escaping keeps characters such as < as text.
            html += QStringLiteral("<li>%1</li>").arg((bullet ? line.mid(2) : line.mid(dot + 2)).toHtmlEscaped());
        } else {
            html += QStringLiteral("<p>%1</p>").arg(line.toHtmlEscaped());
        }
    }
    // Closes a list that runs to the end of the text.
    closeList();
    return html;
}

// The fonts' text maps name look-alike code points where the manual has ideographs ("用"
// would read back as the radical "⽤"); the maps are repaired from the manual's own text so
// that it can be searched.
bool writeSearchable(const QByteArray &pdf, const PdfToUnicode::DrawnCharacters &drawn, const QString &path)
{
    // Wraps the lookup as a callable for withDrawnCharacters; it holds a reference to `drawn`, so
    // it must not outlive this call.
    const auto drawnFor = [&drawn](char32_t c) { return drawn.drawnFor(c); };
    QPDF document;
    // qpdf reads out of this memory without copying it, so `pdf` has to stay alive and unchanged
    // until the writer is done.
    document.processMemoryFile("manual", pdf.constData(), size_t(pdf.size()));
    for (QPDFObjectHandle &object : document.getAllObjects()) {
        // Asks for the type only once the object is known to be a dictionary, as keys belong to
        // dictionaries alone.
        if (!object.isDictionary() || !object.getKey("/Type").isNameAndEquals("/Font"))
            continue;
        QPDFObjectHandle map = object.getKey("/ToUnicode");
        // A missing key comes back as a null object, so this also passes over fonts without a text
        // map.
        if (!map.isStream())
            continue;
        // Decodes the stream's filters, so the map can be edited as plain text.
        const std::shared_ptr<Buffer> data = map.getStreamData(qpdf_dl_generalized);
        const QByteArray cmap(reinterpret_cast<const char *>(data->getBuffer()), qsizetype(data->getSize()));
        const QByteArray repaired = PdfToUnicode::withDrawnCharacters(cmap, drawnFor);
        // Untouched maps keep their stream. New data is stored plain, so the filter and its
        // parameters are null; the old filter would no longer fit the bytes.
        if (repaired != cmap)
            map.replaceStreamData(repaired.toStdString(), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }
    QDir().mkpath(QFileInfo(path).path());
    QPDFWriter writer(document, path.toLocal8Bit().constData());
    writer.setStaticID(true); // the same text gives the same file
    writer.write();
    // qpdf throws when it fails, so this line is reached only after the write.
    return true;
}

// Lays the text out as HTML, paints it page by page into a PDF held in memory and passes that to
// writeSearchable, which writes the file. False means that the text could not be read or the
// painting not finished.
bool writeManual(const QString &textPath, const QString &pdfPath, const QString &title)
{
    QFile source(textPath);
    if (!source.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "cannot read " << textPath << "\n";
        return false;
    }
    // The PDF goes to memory because its text maps are repaired before anything is saved. The
    // buffer is declared before the writer and so outlives it.
    QBuffer drawn;
    drawn.open(QIODevice::WriteOnly);
    QPdfWriter writer(&drawn);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    // Sets the unit of all layout below: 144 to the inch, two to a point, so the 10.5 point text
    // is 21 units high.
    writer.setResolution(144);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("CorvaneLog"));

    QTextDocument document;
    // Font sizes are then measured at the writer's resolution instead of the screen's, so the
    // layout matches the page it is painted on.
    document.documentLayout()->setPaintDevice(&writer);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSizeF(10.5);
    // Unshaped glyphs keep the PDF's text map exact, so the manual's text can be searched
    // and copied.
    font.setStyleStrategy(QFont::PreferNoShaping);
    document.setDefaultFont(font);
    // Must come before setHtml, as a default style sheet does not reach text that is already in
    // the document.
    document.setDefaultStyleSheet(QStringLiteral("h1 { font-size: 20pt; color: #1F4FC8; }"
                                                 "h2 { font-size: 13pt; color: #1B1B2B; margin-top: 14px; }"
                                                 "p, li { line-height: 140%; }"));
    const QString text = QString::fromUtf8(source.readAll());
    document.setHtml(manualHtml(text));
    // Built from the same font as the document, style strategy included, so it has to follow the
    // font's setup.
    PdfToUnicode::DrawnCharacters drawnText(font);
    drawnText.add(text);
    // The page less its margins, about 960 x 1460 units. Its width sets where lines wrap and its
    // height where pages break, so it is needed before the pages are counted.
    const QRectF page = writer.pageLayout().paintRectPixels(writer.resolution());
    document.setPageSize(page.size());

    QPainter painter(&writer);
    const int pages = document.pageCount();
    for (int i = 0; i < pages; ++i) {
        // The first page is there once the painter begins, so a new one is started only from the
        // second on.
        if (i > 0)
            writer.newPage();
        painter.save();
        // The document is one tall strip. Page i shows the part from i to i + 1 page heights,
        // moved up by i heights so that it starts at the top. Without save and restore the moves
        // would add up, and the third page would be off by three heights instead of two.
        painter.translate(0, -i * page.height());
        document.drawContents(&painter, QRectF(0, i * page.height(), page.width(), page.height()));
        painter.restore();
    }
    // Ending the painter completes the PDF in the buffer, so it has to happen before the data is
    // read.
    if (!painter.end())
        return false;
    return writeSearchable(drawn.data(), drawnText, pdfPath);
}

} // namespace

int main(int argc, char *argv[])
{
    // Fonts and text painting need an application object, so it is made before anything is drawn.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: make_shell_artwork <source folder>\n";
        // A wrong call gives 2, to tell it from 1, which means that some output failed.
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QList<std::pair<QString, Glyph>> icons{
        {QStringLiteral("info"), Glyph(logger)},
        {QStringLiteral("setting"), Glyph(gear)},
        {QStringLiteral("history"), Glyph(clockFace)},
        {QStringLiteral("cfr"), Glyph(shield)},
        {QStringLiteral("system"), Glyph(sliders)},
        {QStringLiteral("check"), Glyph(target)},
        {QStringLiteral("help"), Glyph([](QPainter &p) { circledText(p, QStringLiteral("?")); })},
        {QStringLiteral("about"), Glyph([](QPainter &p) { circledText(p, QStringLiteral("i")); })},
        {QStringLiteral("login"), Glyph(person)},
    };
    // `&=` evaluates its right side even when `ok` is already false, so one failed file does not
    // stop the others from being written.
    bool ok = true;
    for (const auto &[name, glyph] : icons) {
        // Each name becomes part of two file names, as in toolbar_info.png and
        // toolbar_info_selected.png.
        const QString base = root + QStringLiteral("/resources/images/toolbar_") + name;
        ok &= save(toolbarIcon(glyph, kNormal), base + QStringLiteral(".png"));
        ok &= save(toolbarIcon(glyph, kSelected), base + QStringLiteral("_selected.png"));
    }
    // One arg fills both places of %1, so 48 gives the folder 48x48.
    for (int size : {16, 32, 48, 64, 128, 256})
        ok &= save(applicationIcon(size),
                   root + QStringLiteral("/packaging/icons/hicolor/%1x%1/apps/com.corvane.CorvaneLog.png").arg(size));
    ok &= saveText(applicationIconSvg(),
                   root + QStringLiteral("/packaging/icons/hicolor/scalable/apps/com.corvane.CorvaneLog.svg"));
    for (int size : {16, 32, 64, 256})
        ok &= save(applicationIcon(size), root + QStringLiteral("/resources/images/app_icon_%1.png").arg(size));
    ok &= save(loggerPicture(true), root + QStringLiteral("/resources/images/0x01.png"));
    ok &= save(loggerPicture(false), root + QStringLiteral("/resources/images/编组 2.png"));
    // "medicine" has to match the spelling compared in PresetArtwork.cpp, since any other name
    // gets the food drawing.
    for (const QString &kind : {QStringLiteral("medicine"), QStringLiteral("food")}) {
        ok &= save(presetCategoryIcon(kind), root + QStringLiteral("/resources/images/icon_%1.png").arg(kind));
        ok &= save(presetCategoryPicture(kind), root + QStringLiteral("/resources/images/image_%1.png").arg(kind));
    }
    // Reads the text from the same source tree; if it is missing, this manual fails but the next
    // is still tried.
    ok &= writeManual(root + QStringLiteral("/docs/help/help.en.txt"), root + QStringLiteral("/resources/help/help.pdf"),
                      QStringLiteral("CorvaneLog user manual"));
    ok &= writeManual(root + QStringLiteral("/docs/help/help.zh.txt"),
                      root + QStringLiteral("/resources/help/帮助.pdf"), QStringLiteral("CorvaneLog 使用手册"));
    return ok ? 0 : 1;
}
