/*
 * Unpacks an xlsx file with minizip and turns its XML parts into plain Workbook and Sheet values.
 * read loads the shared strings and the styles first, because cells refer to both by index, then
 * takes sheet names and relationship ids from the workbook part and passes the resolved part paths
 * to readSheet. Pictures are reached through two further relationship steps, from sheet to drawing
 * and from drawing to media. The lookup methods on Sheet and Workbook work on the finished values
 * and need neither the zip nor the parser.
 */
#include "XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace XlsxReader {

namespace {

class Zip
{
public:
    explicit Zip(const QString &path)
        : m_file(unzOpen64(QFile::encodeName(path).constData()))
    {
    }
    ~Zip()
    {
        if (m_file)
            unzClose(m_file);
    }
    bool isOpen() const { return m_file != nullptr; }

    // Gives the unpacked bytes of one zip entry, matched case-sensitively. minizip keeps a single
    // current entry per handle, so locating, opening, reading and closing have to follow in this
    // order, one part at a time.
    std::optional<QByteArray> part(const QString &name) const
    {
        if (unzLocateFile(m_file, name.toUtf8().constData(), 1) != UNZ_OK)
            return std::nullopt;
        if (unzOpenCurrentFile(m_file) != UNZ_OK)
            return std::nullopt;
        QByteArray data;
        char buffer[65536];
        int n = 0;
        while ((n = unzReadCurrentFile(m_file, buffer, sizeof buffer)) > 0)
            data.append(buffer, n);
        // A read result of 0 means the end of the entry. minizip reports a checksum mismatch when
        // the entry is closed, so the close result decides as well.
        const bool ok = n == 0 && unzCloseCurrentFile(m_file) == UNZ_OK;
        return ok ? std::optional(data) : std::nullopt;
    }

private:
    unzFile m_file;
};

// Relationship id → target part, resolved against the folder of the part they belong to.
QHash<QString, QString> relationships(const Zip &zip, const QString &partPath)
{
    QHash<QString, QString> targets;
    const int slash = partPath.lastIndexOf(u'/');
    const QString folder = partPath.left(slash);
    // For "xl/worksheets/sheet1.xml" the folder is "xl/worksheets" and the relationships are in
    // "xl/worksheets/_rels/sheet1.xml.rels". A part without such an entry has no relationships,
    // which is no error here.
    const QString relsPath = folder + u"/_rels/"_s + partPath.mid(slash + 1) + u".rels"_s;
    const auto rels = zip.part(relsPath);
    if (!rels)
        return targets;
    QXmlStreamReader xml(*rels);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == "Relationship"_L1) {
            const QString target = xml.attributes().value("Target"_L1).toString();
            // Zip entry names carry no leading slash, so an absolute target just loses it. A
            // relative one is joined and cleaned: "../drawings/drawing1.xml" under "xl/worksheets"
            // becomes "xl/drawings/drawing1.xml".
            const QString resolved = target.startsWith(u'/') ? target.mid(1) : QDir::cleanPath(folder + u'/' + target);
            targets.insert(xml.attributes().value("Id"_L1).toString(), resolved);
        }
    }
    return targets;
}

// Walks every element of a document, calling `start` on each start element.
template<class Start>
bool walk(const QByteArray &data, Start start, QString *error)
{
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement())
            start(xml);
    }
    // atEnd() is also true after a parse error, so leaving the loop does not yet mean that the
    // document was read whole.
    if (xml.hasError()) {
        if (error)
            *error = xml.errorString();
        return false;
    }
    return true;
}

// The text of an <si> or <is> element: its <t> children, rich runs included.
QString stringItem(QXmlStreamReader &xml)
{
    QString text;
    // The name of the element the reader stands on is copied, because the view from name() is not
    // kept across readNext(). With it one loop serves both <si> and <is>. Two runs holding "ab"
    // and "cd" give "abcd", and the reader is left on the closing tag.
    const QString end = xml.name().toString();
    while (!(xml.isEndElement() && xml.name() == end) && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == "t"_L1)
            text += xml.readElementText();
    }
    return text;
}

struct Styles
{
    QList<Style> cellStyles;
};

// Builds the list that a cell's "s" attribute indexes. Fonts are collected first and copied into
// each format by fontId, which works because the fonts element precedes cellXfs in a styles part.
Styles readStyles(const QByteArray &data, QString *error)
{
    struct Font
    {
        QString colour;
        double size = 0;
    };
    QList<Font> fonts;
    Styles styles;
    // font and xf elements also occur elsewhere in a styles part, for example xf under
    // cellStyleXfs. Without these flags such entries would be appended too and shift the indexes.
    bool inFonts = false, inCellXfs = false;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            if (xml.name() == "fonts"_L1)
                inFonts = false;
            if (xml.name() == "cellXfs"_L1)
                inCellXfs = false;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == "fonts"_L1)
            inFonts = true;
        else if (name == "cellXfs"_L1)
            inCellXfs = true;
        else if (inFonts && name == "font"_L1)
            fonts.append(Font{});
        else if (inFonts && name == "sz"_L1 && !fonts.isEmpty())
            fonts.last().size = xml.attributes().value("val"_L1).toDouble();
        else if (inFonts && name == "color"_L1 && !fonts.isEmpty()) {
            const QString argb = xml.attributes().value("rgb"_L1).toString();
            // The value is stored as alpha, red, green, blue, so "FFFF0000" becomes "FF0000". A
            // theme or indexed colour has no rgb attribute and ends up empty.
            fonts.last().colour = argb.size() == 8 ? argb.mid(2).toUpper() : QString();
        } else if (inCellXfs && name == "xf"_L1) {
            Style style;
            const int font = xml.attributes().value("fontId"_L1).toInt();
            if (font >= 0 && font < fonts.size()) {
                style.fontColour = fonts[font].colour;
                style.fontSize = fonts[font].size;
            }
            styles.cellStyles.append(style);
        } else if (inCellXfs && name == "alignment"_L1 && !styles.cellStyles.isEmpty()) {
            styles.cellStyles.last().horizontal = xml.attributes().value("horizontal"_L1).toString();
            styles.cellStyles.last().vertical = xml.attributes().value("vertical"_L1).toString();
        }
    }
    if (xml.hasError() && error)
        *error = xml.errorString();
    return styles;
}

bool readSheet(const Zip &zip, const QString &partPath, const QStringList &shared, const Styles &styles, Sheet &sheet,
               QString *error)
{
    const auto data = zip.part(partPath);
    if (!data) {
        if (error)
            *error = u"missing part "_s + partPath;
        return false;
    }
    QString drawingId;
    QXmlStreamReader xml(*data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        const auto attributes = xml.attributes();
        if (name == "col"_L1) {
            const int min = attributes.value("min"_L1).toInt(), max = attributes.value("max"_L1).toInt();
            // Column numbers are 1-based and inclusive in the XML: min 1 and max 6 fill the keys 0
            // to 5.
            for (int c = min; c <= max; ++c)
                sheet.widths.insert(c - 1, attributes.value("width"_L1).toDouble());
        } else if (name == "mergeCell"_L1) {
            sheet.merges.append(attributes.value("ref"_L1).toString());
        } else if (name == "sheetProtection"_L1) {
            // A sheetProtection element without a password still sets the optional, to an empty
            // string, so has_value() tells whether the element was there.
            sheet.protectionHash = attributes.value("password"_L1).toString();
        } else if (name == "drawing"_L1) {
            drawingId = attributes.value("http://schemas.openxmlformats.org/officeDocument/2006/relationships"_L1, "id"_L1).toString();
        } else if (name == "c"_L1) {
            Cell cell;
            const QString ref = attributes.value("r"_L1).toString();
            const QString type = attributes.value("t"_L1).toString();
            const int style = attributes.value("s"_L1).toInt();
            if (style >= 0 && style < styles.cellStyles.size())
                cell.style = styles.cellStyles[style];
            // Reads on to the closing tag of this cell. The reference, type and style are taken
            // beforehand, because the reader's attributes change as it advances. A cell with
            // neither <v> nor <is> stays Blank but keeps its style.
            while (!(xml.isEndElement() && xml.name() == "c"_L1) && !xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == "v"_L1) {
                    const QString v = xml.readElementText();
                    if (type == "s"_L1) {
                        cell.kind = Cell::Text;
                        // Here <v> holds an index into the shared strings, not the text; value()
                        // gives an empty string for an index out of range.
                        cell.text = shared.value(v.toInt());
                    } else if (type == "str"_L1) {
                        cell.kind = Cell::Text;
                        cell.text = v;
                    } else {
                        cell.kind = Cell::Number;
                        cell.number = v.toDouble();
                    }
                } else if (xml.isStartElement() && xml.name() == "is"_L1) {
                    cell.kind = Cell::Text;
                    cell.text = stringItem(xml);
                }
            }
            sheet.cells.insert(position(ref), cell);
        }
    }
    if (xml.hasError()) {
        if (error)
            *error = partPath + u": "_s + xml.errorString();
        return false;
    }
    if (!drawingId.isEmpty()) {
        const QString drawing = relationships(zip, partPath).value(drawingId);
        // The order of a QHash is unspecified, so the pictures come in no fixed order. Targets
        // that are not parts of the zip are passed over.
        for (const QString &media : relationships(zip, drawing)) {
            if (const auto bytes = zip.part(media))
                sheet.pictures.append(*bytes);
        }
    }
    return true;
}

} // namespace

// The pointer leads into the cells map and holds only while the sheet lives and its cells stay
// unchanged.
const Cell *Sheet::cell(const QString &ref) const
{
    const auto it = cells.constFind(position(ref));
    return it == cells.constEnd() ? nullptr : &*it;
}

QString Sheet::text(const QString &ref) const
{
    const Cell *c = cell(ref);
    if (!c)
        return {};
    return c->kind == Cell::Number ? QString::number(c->number, 'g', 15) : c->text;
}

int Sheet::lastRow() const
{
    // The keys sort by row before column, so the last key has the greatest row.
    return cells.isEmpty() ? -1 : cells.lastKey().first;
}

QStringList Workbook::sheetNames() const
{
    QStringList names;
    for (const Sheet &s : sheets)
        names.append(s.name);
    return names;
}

const Sheet *Workbook::sheet(const QString &name) const
{
    for (const Sheet &s : sheets) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

QPair<int, int> position(const QString &ref)
{
    int col = 0, i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        // Letters count in base 26 with A as 1, not 0. "AB12" gives 1 * 26 + 2 = 28 and row 12, so
        // the result is (11, 27).
        col = col * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
        ++i;
    }
    bool ok = false;
    const int row = ref.mid(i).toInt(&ok);
    if (i == 0 || !ok)
        return {-1, -1};
    return {row - 1, col - 1};
}

quint16 legacyPasswordHash(const QByteArray &password)
{
    quint16 hash = 0;
    for (qsizetype i = password.size() - 1; i >= 0; --i) {
        // Rotates the low 15 bits left by one, bit 14 coming back as bit 0. Bytes go in from last
        // to first, and quint8 keeps values above 0x7F from being sign-extended. For "a" the loop
        // gives 0x61, the last rotation 0xC2, the length 0xC3 and the constant 0xCE88.
        hash = ((hash >> 14) & 0x01) | ((hash << 1) & 0x7FFF);
        hash ^= quint8(password[i]);
    }
    hash = ((hash >> 14) & 0x01) | ((hash << 1) & 0x7FFF);
    hash ^= quint16(password.size());
    hash ^= 0xCE4B;
    return hash;
}

std::optional<Workbook> read(const QString &path, QString *error)
{
    const Zip zip(path);
    if (!zip.isOpen()) {
        if (error)
            *error = u"not a zip file: "_s + path;
        return std::nullopt;
    }
    QStringList shared;
    // The part is optional, since a workbook may keep its texts inline. The items must stay in
    // document order, because cells name them by position.
    if (const auto sst = zip.part(u"xl/sharedStrings.xml"_s)) {
        QXmlStreamReader xml(*sst);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == "si"_L1)
                shared.append(stringItem(xml));
        }
        if (xml.hasError()) {
            if (error)
                *error = xml.errorString();
            return std::nullopt;
        }
    }
    Styles styles;
    if (const auto stylesPart = zip.part(u"xl/styles.xml"_s))
        styles = readStyles(*stylesPart, error);

    const auto workbookPart = zip.part(u"xl/workbook.xml"_s);
    if (!workbookPart) {
        if (error)
            *error = u"no xl/workbook.xml"_s;
        return std::nullopt;
    }
    const QHash<QString, QString> targets = relationships(zip, u"xl/workbook.xml"_s);
    Workbook workbook;
    QList<QPair<QString, QString>> sheetParts;
    const bool parsed = walk(
        *workbookPart,
        [&](QXmlStreamReader &xml) {
            if (xml.name() == "sheet"_L1) {
                const QString id = xml.attributes().value("http://schemas.openxmlformats.org/officeDocument/2006/relationships"_L1, "id"_L1).toString();
                // An id without a relationship gives an empty path here, and readSheet then
                // reports it as a missing part.
                sheetParts.append({xml.attributes().value("name"_L1).toString(), targets.value(id)});
            }
        },
        error);
    if (!parsed)
        return std::nullopt;
    for (const auto &[name, part] : sheetParts) {
        Sheet sheet;
        sheet.name = name;
        // One unreadable sheet fails the whole read, so a caller never gets a workbook with sheets
        // left out.
        if (!readSheet(zip, part, shared, styles, sheet, error))
            return std::nullopt;
        workbook.sheets.append(sheet);
    }
    return workbook;
}

} // namespace XlsxReader
