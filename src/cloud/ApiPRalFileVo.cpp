/*
 * Reads the platform's JSON into record objects, one key at a time. Small helpers fetch a key as
 * text, number, flag or time and fall back to an empty or zero value, so a missing or malformed
 * field does not cost the whole record. listFromJson hands each object of an array to fromJson,
 * which fills the plain fields first, then those whose JSON form varies, then the attached files.
 * createTime() later picks between the two forms of the creation time that fromJson keeps.
 */
#include "cloud/ApiPRalFileVo.h"

#include "cloud/CloudServerTime.h"
#include "foundation/collections/TRWSafeJson.h"

#include <QLocale>
#include <QUuid>

#include <cmath>

namespace {

QString text(const QJsonObject &object, const QString &key)
{
    return trw_stringValueForKey(object, key).value_or(QString());
}

// A number, or a text holding one ("-4.5"): the platform writes some values either way.
double number(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    double result = 0;
    if (value.isDouble()) {
        result = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        // The C locale keeps the decimal point independent of the user's settings: "-4.5" gives
        // -4.5, while a text such as "n/a" gives 0.
        result = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        if (!ok)
            result = 0;
    }
    // A text such as "inf" or "nan" parses without error, so it is turned into 0 here.
    return std::isfinite(result) ? result : 0;
}

qint64 integer(const QJsonObject &object, const QString &key)
{
    // 2^63 is about 9.22e18, and casting a double beyond the range of qint64 is undefined, so the
    // check has to precede the cast. The cast drops the fraction: "12.9" gives 12 and -4.5 gives
    // -4.
    const double value = number(object, key);
    // Out-of-range values are no count the platform could mean.
    if (value >= 9.2e18 || value <= -9.2e18)
        return 0;
    return static_cast<qint64>(value);
}

bool flag(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isBool())
        return value.toBool();
    // Numbers count by being non-zero after truncation: 1 and "1" are true, 0 and a missing key
    // are false.
    return integer(object, key) != 0;
}

// A time of the platform: a text in its form, or milliseconds since 1970.
QDateTime platformTime(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isString())
        return parseCloudServerTime(value.toString()).value_or(QDateTime());
    if (value.isDouble())
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(value.toDouble()));
    return QDateTime();
}

ApiDateVo dateObject(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isObject() ? ApiDateVo::fromJson(value.toObject()) : ApiDateVo();
}

} // namespace

FileListItem FileListItem::fromJson(const QJsonObject &object)
{
    FileListItem item;
    item.id = integer(object, QStringLiteral("id"));
    item.rid = integer(object, QStringLiteral("rid"));
    item.fileType = integer(object, QStringLiteral("fileType"));
    item.fileUrl = text(object, QStringLiteral("fileUrl"));
    item.fileName = text(object, QStringLiteral("fileName"));
    item.deleteFlag = flag(object, QStringLiteral("deleteFlag"));
    item.gmtCreate = text(object, QStringLiteral("gmtCreate"));
    item.gmtModify = text(object, QStringLiteral("gmtModify"));
    return item;
}

qint64 ApiPRalFileVo::createTime() const
{
    // The text form wins when it parses and gives whole seconds since 1970; otherwise the number
    // kept by fromJson is returned unchanged.
    if (const std::optional<QDateTime> parsed = parseCloudServerTime(createTimeString))
        return parsed->toSecsSinceEpoch();
    return storedCreateTime;
}

ApiPRalFileVo ApiPRalFileVo::fromJson(const QJsonObject &o)
{
    // Some keys differ from their field: "id" fills ID, "deviceSN" sn, "signed" signed1 and
    // "userDesc" comment. A misspelt key raises no error; the field just ends up empty or zero.
    ApiPRalFileVo r;
    r.ID = text(o, QStringLiteral("id"));
    r.deviceType1 = text(o, QStringLiteral("deviceType1"));
    r.pdfFileName = text(o, QStringLiteral("pdfFileName"));
    r.excelFileName = text(o, QStringLiteral("excelFileName"));
    r.txtFileName = text(o, QStringLiteral("txtFileName"));
    r.generalFileName = text(o, QStringLiteral("generalFileName"));
    r.updateTime = platformTime(o, QStringLiteral("updateTime"));
    r.expiredTime = platformTime(o, QStringLiteral("expiredTime"));
    r.uploadTime = dateObject(o, QStringLiteral("uploadTime"));
    r.useFlag = integer(o, QStringLiteral("useFlag"));
    r.sn = text(o, QStringLiteral("deviceSN"));
    r.localId = text(o, QStringLiteral("localId"));
    r.dataName = text(o, QStringLiteral("dataName"));
    r.travelNumber = text(o, QStringLiteral("travelNumber"));
    r.recordCount = integer(o, QStringLiteral("recordCount"));
    r.readCount = integer(o, QStringLiteral("readCount"));
    r.maxValue1 = number(o, QStringLiteral("maxValue1"));
    r.minValue1 = number(o, QStringLiteral("minValue1"));
    r.maxValue2 = number(o, QStringLiteral("maxValue2"));
    r.minValue2 = number(o, QStringLiteral("minValue2"));
    r.maxValue3 = number(o, QStringLiteral("maxValue3"));
    r.minValue3 = number(o, QStringLiteral("minValue3"));
    r.maxValue4 = number(o, QStringLiteral("maxValue4"));
    r.minValue4 = number(o, QStringLiteral("minValue4"));
    r.sensor2Available = integer(o, QStringLiteral("sensor2Available"));
    // The key "tempUnit" is read twice, as text here and as a number for r.tempUnit below, where a
    // text that is no number becomes 0.
    r.tempUnits = text(o, QStringLiteral("tempUnit"));
    r.stopAt = dateObject(o, QStringLiteral("stopAt"));
    r.warning = integer(o, QStringLiteral("warning"));
    r.signed1 = integer(o, QStringLiteral("signed"));
    r.stars = integer(o, QStringLiteral("stars"));
    r.sensor1Type = text(o, QStringLiteral("sensor1Type"));
    r.sensor2Type = text(o, QStringLiteral("sensor2Type"));
    r.travelDesc = text(o, QStringLiteral("travelDesc"));
    r.comment = text(o, QStringLiteral("userDesc"));
    r.pdfUrl = text(o, QStringLiteral("pdfUrl"));
    r.excelUrl = text(o, QStringLiteral("excelUrl"));
    r.txtUrl = text(o, QStringLiteral("txtUrl"));
    r.generalUrl = text(o, QStringLiteral("generalUrl"));
    // Narrowed to the field's 16 bits: 300 stays 300, but a value outside -32768 to 32767 keeps
    // only its low 16 bits, so 40000 is stored as -25536.
    r.alarmState = static_cast<qint16>(integer(o, QStringLiteral("alarmState")));
    r.deviceType = static_cast<qint16>(integer(o, QStringLiteral("deviceType")));
    r.logid = text(o, QStringLiteral("logid"));
    r.logName = text(o, QStringLiteral("logName"));
    r.logSecondTime = number(o, QStringLiteral("logSecondTime"));
    r.maxHumi = static_cast<float>(number(o, QStringLiteral("maxHumi")));
    r.maxTemp = static_cast<float>(number(o, QStringLiteral("maxTemp")));
    r.minHumi = static_cast<float>(number(o, QStringLiteral("minHumi")));
    r.minTemp = static_cast<float>(number(o, QStringLiteral("minTemp")));
    r.pid = static_cast<qint16>(integer(o, QStringLiteral("pid")));
    r.vid = static_cast<qint16>(integer(o, QStringLiteral("vid")));
    r.signDisabled = flag(o, QStringLiteral("signDisabled"));
    r.tempUnit = static_cast<qint16>(integer(o, QStringLiteral("tempUnit")));
    r.createUserId = integer(o, QStringLiteral("createUserId"));
    r.deviceName = text(o, QStringLiteral("deviceName"));
    r.deviceTypeName = text(o, QStringLiteral("deviceTypeName"));
    r.deleteFlag = flag(o, QStringLiteral("deleteFlag"));
    r.gmtCreate = text(o, QStringLiteral("gmtCreate"));
    r.gmtModify = text(o, QStringLiteral("gmtModify"));
    r.taskTime = text(o, QStringLiteral("taskTime"));

    // "startAt" is the recording's start as a text or as a date object, and "createTime"
    // a text or a number, depending on the platform's interface.
    const QJsonValue startAt = o.value(QStringLiteral("startAt"));
    // One of the two fields is filled and the other keeps its default, so a reader has to consider
    // both. A missing key takes the text branch and leaves startAtString empty.
    if (startAt.isObject())
        r.startAt = ApiDateVo::fromJson(startAt.toObject());
    else
        r.startAtString = text(o, QStringLiteral("startAt"));
    const QJsonValue createTime = o.value(QStringLiteral("createTime"));
    // Kept as received; parsing waits until createTime() is called.
    if (createTime.isString())
        r.createTimeString = createTime.toString();
    else
        r.storedCreateTime = integer(o, QStringLiteral("createTime"));

    // An entry that is not an object is skipped, and without a list fileList stays empty.
    if (const std::optional<QJsonArray> files = trw_arrayValueForKey(o, QStringLiteral("fileList"))) {
        for (const QJsonValue &file : *files) {
            if (file.isObject())
                r.fileList.append(FileListItem::fromJson(file.toObject()));
        }
    }
    // The transfer state is this program's own; a record from the platform starts waiting.
    r.cloundStatus = CloudTransferWaiting;
    return r;
}

QList<ApiPRalFileVo> ApiPRalFileVo::listFromJson(const QJsonArray &array)
{
    QList<ApiPRalFileVo> records;
    records.reserve(array.size());
    for (const QJsonValue &value : array) {
        // Skipped entries close up: [object, null, object] gives two records, so positions in the
        // result need not match the array.
        if (value.isObject())
            records.append(fromJson(value.toObject()));
    }
    return records;
}

QString ApiPRalFileVo::GetUUID()
{
    // Id128 writes 32 hexadecimal digits without braces or hyphens; each call makes a new random
    // value.
    return QUuid::createUuid().toString(QUuid::Id128);
}
