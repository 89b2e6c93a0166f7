/*
 * Reads and writes the preset catalogue as a property list, with JSON values as the middle form in
 * both directions. Loading parses the file into a QVariant, requires a list at the root, turns
 * each dictionary into JSON and hands it to decodeLeftItem. Writing runs the other way, from
 * encodeJson through typedPresetWriteXml into a QSaveFile. The load without a path tries the
 * user's copy first and falls back to the installed catalogue.
 */
#include "pages/devicesetting/presets/typed/TypedPresetCatalogue.h"

#include "foundation/ErrorReport.h"
#include "foundation/SavedFile.h"
#include "foundation/WriteFailure.h"
#include "foundation/archive/PropertyListResource.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/SystemErrorText.h"
#include "pages/devicesetting/presets/PresetCatalogue.h"
#include "pages/devicesetting/presets/PresetLog.h"
#include "pages/devicesetting/presets/typed/TypedPresetJson.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>

namespace {

// Property-list values as the JSON values the records decode from. Dates, data and other
// kinds JSON cannot hold become null, which every field treats as missing.
QJsonValue typedPresetJsonFromPlist(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), typedPresetJsonFromPlist(it.value()));
        return object;
    }
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant &element : value.toList())
            array.append(typedPresetJsonFromPlist(element));
        return array;
    }
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return value.toLongLong();
    // Qt's JSON integers are signed 64-bit, so a value above 9223372036854775807 goes in as a
    // double. typedPresetInteger later refuses it because it does not fit.
    case QMetaType::ULongLong:
        return value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()) ? QJsonValue(value.toLongLong())
                                                                                 : QJsonValue(value.toDouble());
    case QMetaType::Double: {
        const double d = value.toDouble();
        // JSON has no infinity or NaN, so those become null. A finite 5.0 passes and still counts
        // as the whole number 5 when the records are decoded.
        return std::isfinite(d) ? QJsonValue(d) : QJsonValue();
    }
    default:
        return QJsonValue();
    }
}

// Writes one value and, by recursion, everything inside it. An object must hold no null member:
// its key is written before the value is looked at, and the default branch writes nothing to go
// with it. The encoders produce no nulls.
void typedPresetWriteXml(QXmlStreamWriter &xml, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Object: {
        xml.writeStartElement(QStringLiteral("dict"));
        const QJsonObject object = value.toObject();
        // QJsonObject keeps its keys sorted, so the order of the insert calls in the encoders does
        // not reach the file.
        for (auto it = object.begin(); it != object.end(); ++it) {
            // In a property list a key and its value are siblings, so the value must follow its
            // key directly.
            xml.writeTextElement(QStringLiteral("key"), it.key());
            typedPresetWriteXml(xml, it.value());
        }
        xml.writeEndElement();
        break;
    }
    case QJsonValue::Array:
        xml.writeStartElement(QStringLiteral("array"));
        for (const QJsonValue &element : value.toArray())
            typedPresetWriteXml(xml, element);
        xml.writeEndElement();
        break;
    case QJsonValue::String:
        xml.writeTextElement(QStringLiteral("string"), value.toString());
        break;
    case QJsonValue::Bool:
        // A property list expresses a flag by the element's name, not by text inside it.
        xml.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        break;
    // toInteger gives 0 for a number with a fraction, so this branch depends on the rule below.
    case QJsonValue::Double: {
        // The records hold whole numbers only; they go out as integers.
        const qint64 n = value.toInteger();
        xml.writeTextElement(QStringLiteral("integer"), QString::number(n));
        break;
    }
    default:
        break;
    }
}

} // namespace

std::optional<QList<LeftItem>> typedPresetCatalogueFromRoot(const QVariant &root)
{
    // An empty list passes and gives an empty catalogue, which callers can tell from the missing
    // value returned here.
    if (root.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = root.toList();
    QList<LeftItem> out;
    out.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QVariant &entry = list.at(i);
        // Counts positions in the file, skipped entries included: if entry 1 is dropped, the next
        // one is still reported as "category 2". The decoder extends this text for the levels
        // below.
        const QString where = QStringLiteral("category %1").arg(i);
        QString why;
        std::optional<LeftItem> item;
        if (entry.typeId() == QMetaType::QVariantMap)
            item = decodeLeftItem(typedPresetJsonFromPlist(entry), &why, where);
        else
            why = QStringLiteral("not a dictionary");
        if (item)
            out.append(std::move(*item));
        else
            qCWarning(lcPresets).noquote() << "preset catalogue:" << where << "skipped:" << why;
    }
    return out;
}

QString userPresetCataloguePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("BarConfig.plist"));
}

std::optional<QList<LeftItem>> loadTypedPresetCatalogue(const QString &path)
{
    const std::optional<QVariant> root = readPropertyList(path);
    if (!root) {
        qCWarning(lcPresets).noquote() << "the preset catalogue" << path << "is missing or not a property list";
        return std::nullopt;
    }
    std::optional<QList<LeftItem>> catalogue = typedPresetCatalogueFromRoot(*root);
    if (!catalogue)
        qCWarning(lcPresets).noquote() << "the preset catalogue" << path << "is not an array";
    return catalogue;
}

std::optional<QList<LeftItem>> loadTypedPresetCatalogue()
{
    const QString user = userPresetCataloguePath();
    if (QFileInfo::exists(user)) {
        // An empty array in the user's file counts as usable, so a user who has removed every
        // category does not get the installed ones back.
        if (std::optional<QList<LeftItem>> own = loadTypedPresetCatalogue(user))
            return own;
        qCWarning(lcPresets).noquote() << "the user's preset catalogue" << user
                                               << "is unusable; the installed one is read instead";
    }
    return loadTypedPresetCatalogue(QString::fromLatin1(kPresetCataloguePath));
}

bool writeTypedPresetCatalogue(const QList<LeftItem> &catalogue, const QString &path, QString *error)
{
    const QFileInfo info(path);
    // QSaveFile puts its temporary file beside the target, so the folder has to exist before open.
    // mkpath also succeeds when it is already there.
    if (!QDir().mkpath(info.absolutePath()))
        return reportFailure(error, localizedFormat(QStringLiteral("无法创建文件夹%@"), {info.absolutePath()}));
    // Until commit succeeds the data sits in the temporary file and the one at path is untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return reportFailure(error, WriteFailure::message(path, fileErrorText(file)));
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    QJsonArray root;
    for (const LeftItem &item : catalogue)
        root.append(encodeJson(item));
    typedPresetWriteXml(xml, root);
    xml.writeEndElement();
    xml.writeEndDocument();
    QString why;
    // The writer remembers a failed write to its device, so one check at the end covers all the
    // writing above.
    if (xml.hasError()) {
        // Taken before cancelWriting, which sets an error of its own on the file and would hide
        // the real cause.
        why = WriteFailure::reason(file, 0, path);
        file.cancelWriting();
    } else if (SavedFile::commit(file, &why)) {
        return true;
    }
    return reportFailure(error, WriteFailure::message(path, why));
}
