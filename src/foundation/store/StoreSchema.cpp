#include "foundation/store/StoreErrorText.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/store/StoreSchema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

// The summary mirror's columns from step 8 on, in order: every "DeviceLog" column but the
// archives, then whether a recording is stored.
const QStringList &summaryColumnsFromStep8()
{
    static const QStringList columns{
        QStringLiteral("logid"), QStringLiteral("logName"), QStringLiteral("logTime"), QStringLiteral("startTime"),
        QStringLiteral("maxTemp"), QStringLiteral("minTemp"), QStringLiteral("maxHumi"), QStringLiteral("minHumi"),
        QStringLiteral("tempUnit"), QStringLiteral("recordCount"), QStringLiteral("readCount"),
        QStringLiteral("alarmState"), QStringLiteral("signDisabled"), QStringLiteral("comment"), QStringLiteral("cId"),
        QStringLiteral("sn"), QStringLiteral("deviceType1"), QStringLiteral("travelNumber"),
        QStringLiteral("travelDesc"), QStringLiteral("pdfUrl"), QStringLiteral("pdfFileName"),
        QStringLiteral("createTime"), QStringLiteral("uploadTime"), QStringLiteral("startAt"), QStringLiteral("stopAt"),
        QStringLiteral("updateTime"), QStringLiteral("expiredTime"), QStringLiteral("useFlag"),
        QStringLiteral("warning"), QStringLiteral("signed1"), QStringLiteral("stars"),
        QStringLiteral("sensor2Available"), QStringLiteral("sensor1Type"), QStringLiteral("sensor2Type"),
        QStringLiteral("tempUnits"), QStringLiteral("maxValue1"), QStringLiteral("minValue1"),
        QStringLiteral("maxValue2"), QStringLiteral("minValue2"), QStringLiteral("deviceType"), QStringLiteral("pid"),
        QStringLiteral("vid"), QStringLiteral("excelFileName"), QStringLiteral("excelUrl"),
        QStringLiteral("txtFileName"), QStringLiteral("txtUrl"), QStringLiteral("generalFileName"),
        QStringLiteral("generalUrl"), QStringLiteral("maxValue3"), QStringLiteral("minValue3"),
        QStringLiteral("maxValue4"), QStringLiteral("minValue4"), QStringLiteral("loginid"), QStringLiteral("partial"),
        QStringLiteral("protolVer"), QStringLiteral("sensorType"), QStringLiteral("hasHumidity"),
        QStringLiteral("summaryVersion"), QStringLiteral("startClock"), QStringLiteral("digest")};
    return columns;
}

// The triggers that keep the summary mirror equal to "DeviceLog" for `columns`.
QStringList summaryTriggers(const QStringList &columns)
{
    QStringList quoted;
    QStringList fromNew;
    for (const QString &column : columns) {
        quoted.append(QStringLiteral("\"%1\"").arg(column));
        fromNew.append(QStringLiteral("NEW.\"%1\"").arg(column));
    }
    const QString insert = QStringLiteral(R"(INSERT INTO "DeviceLogSummary" (id, %1, "hasData")
                VALUES (NEW.id, %2, length(NEW."data") > 0);)")
                               .arg(quoted.join(QStringLiteral(", ")), fromNew.join(QStringLiteral(", ")));
    return {
        QStringLiteral(R"(CREATE TRIGGER "DeviceLogSummary_insert" AFTER INSERT ON "DeviceLog" BEGIN %1 END)")
            .arg(insert),
        QStringLiteral(R"(CREATE TRIGGER "DeviceLogSummary_update" AFTER UPDATE ON "DeviceLog" BEGIN
                DELETE FROM "DeviceLogSummary" WHERE id = OLD.id; %1 END)")
            .arg(insert),
    };
}

// Step 8: every signature keeps what it is bound to, and every reading the digest its
// signatures are made on (SignatureBinding). Rows written before it are bound as far as the
// store can tell: one made here to the reading stored under its id (the digest pending
// until that reading is first shown); one an earlier build took over from a file to the
// reading stored under its id only where it is a signature made here on that reading, come
// back in a file; any other such row (its file's reading unknown, or not the stored
// reading's) is kept apart and shown with no reading.
QStringList stepEight()
{
    QStringList statements{
        QStringLiteral(R"(ALTER TABLE "DeviceLabel" ADD COLUMN "digest" BLOB)"),
        QStringLiteral(R"(ALTER TABLE "DeviceLog" ADD COLUMN "digest" BLOB)"),
        QStringLiteral(R"(ALTER TABLE "DeviceLogSummary" ADD COLUMN "digest")"),
        QStringLiteral(R"(DROP TRIGGER "DeviceLogSummary_insert")"),
        QStringLiteral(R"(DROP TRIGGER "DeviceLogSummary_update")"),
    };
    statements += summaryTriggers(summaryColumnsFromStep8());
    statements += {
        QStringLiteral(R"(UPDATE "DeviceLabel" SET "digest" = CAST('~' || "logid" AS BLOB)
                WHERE NOT COALESCE("imported", 0) AND length("logid") > 0)"),
        QStringLiteral(R"(UPDATE "DeviceLabel" SET "digest" = CAST('~' || "logid" AS BLOB)
                WHERE COALESCE("imported", 0) AND length("logid") > 0
                AND EXISTS (SELECT 1 FROM "DeviceLogSummary" g WHERE g."logid" = "DeviceLabel"."logid" AND g."hasData")
                AND EXISTS (SELECT 1 FROM "DeviceLabel" m WHERE m."logid" = "DeviceLabel"."logid"
                    AND NOT COALESCE(m."imported", 0) AND m."username" IS "DeviceLabel"."username"
                    AND m."label" IS "DeviceLabel"."label"
                    AND m."createTime" / 1000 IS "DeviceLabel"."createTime" / 1000))"),
        QStringLiteral(R"(UPDATE "DeviceLabel" SET "digest" = CAST('apart' AS BLOB) WHERE "digest" IS NULL)"),
    };
    return statements;
}

// Step N turns a file of version N-1 into version N. Steps are never edited once released;
// a change to the tables is a new step.
const QList<QStringList> &migrationSteps()
{
    static const QList<QStringList> steps = {
        // 1: the seven entities of the data model
        {
            QStringLiteral(R"(CREATE TABLE "DeviceLog" (
                id INTEGER PRIMARY KEY,
                "logid" TEXT, "logName" TEXT, "logTime" INTEGER, "startTime" INTEGER,
                "data" BLOB, "config" BLOB, "statistics" BLOB,
                "maxTemp" REAL, "minTemp" REAL, "maxHumi" REAL, "minHumi" REAL,
                "tempUnit" INTEGER, "recordCount" INTEGER, "readCount" INTEGER,
                "alarmState" INTEGER, "signDisabled" INTEGER,
                "comment" TEXT, "cId" TEXT, "sn" TEXT, "deviceType1" TEXT,
                "travelNumber" TEXT, "travelDesc" TEXT, "pdfUrl" TEXT, "pdfFileName" TEXT,
                "createTime" INTEGER, "uploadTime" INTEGER, "startAt" INTEGER, "stopAt" INTEGER,
                "updateTime" INTEGER, "expiredTime" INTEGER,
                "useFlag" INTEGER, "warning" INTEGER, "signed1" INTEGER, "stars" INTEGER,
                "sensor2Available" INTEGER,
                "sensor1Type" TEXT, "sensor2Type" TEXT, "tempUnits" TEXT,
                "maxValue1" REAL, "minValue1" REAL, "maxValue2" REAL, "minValue2" REAL,
                "deviceType" INTEGER, "pid" INTEGER, "vid" INTEGER,
                "excelFileName" TEXT, "excelUrl" TEXT, "txtFileName" TEXT, "txtUrl" TEXT,
                "generalFileName" TEXT, "generalUrl" TEXT,
                "maxValue3" REAL, "minValue3" REAL, "maxValue4" REAL, "minValue4" REAL))"),
            // Writers look a data set up by logid before creating one; the index makes a
            // second one with the same logid a reported failure instead of a silent twin.
            QStringLiteral(R"(CREATE UNIQUE INDEX "DeviceLog_logid" ON "DeviceLog" ("logid"))"),
            QStringLiteral(R"(CREATE INDEX "DeviceLog_logTime" ON "DeviceLog" ("logTime"))"),
            QStringLiteral(R"(CREATE TABLE "DeviceLabel" (
                id INTEGER PRIMARY KEY,
                "logid" TEXT, "label" TEXT, "username" TEXT, "name" TEXT, "createTime" INTEGER))"),
            QStringLiteral(R"(CREATE INDEX "DeviceLabel_logid" ON "DeviceLabel" ("logid", "createTime"))"),
            QStringLiteral(R"(CREATE TABLE "SignLabel" (
                id INTEGER PRIMARY KEY, "label" TEXT, "labelid" TEXT))"),
            QStringLiteral(R"(CREATE INDEX "SignLabel_labelid" ON "SignLabel" ("labelid"))"),
            QStringLiteral(R"(CREATE INDEX "SignLabel_label" ON "SignLabel" ("label"))"),
            QStringLiteral(R"(CREATE TABLE "UserSign" (
                id INTEGER PRIMARY KEY, "username" TEXT, "labelid" TEXT, "logid" TEXT,
                "relationship" INTEGER))"),
            QStringLiteral(R"(CREATE INDEX "UserSign_username" ON "UserSign" ("username"))"),
            QStringLiteral(R"(CREATE INDEX "UserSign_labelid" ON "UserSign" ("labelid"))"),
            QStringLiteral(R"(CREATE TABLE "SystemUser" (
                id INTEGER PRIMARY KEY,
                "username" TEXT, "password" TEXT, "name" TEXT, "position" TEXT, "remark" TEXT,
                "type" INTEGER, "status" INTEGER, "authority" INTEGER, "initFlag" INTEGER,
                "createTime" INTEGER, "updatePassTime" INTEGER, "loginTime" INTEGER))"),
            QStringLiteral(R"(CREATE UNIQUE INDEX "SystemUser_username" ON "SystemUser" ("username"))"),
            QStringLiteral(R"(CREATE INDEX "SystemUser_type" ON "SystemUser" ("type"))"),
            QStringLiteral(R"(CREATE TABLE "UserLog" (
                id INTEGER PRIMARY KEY,
                "username" TEXT, "opttype" INTEGER, "type" INTEGER, "detail" TEXT,
                "createTime" INTEGER, "loginid" TEXT, "logid" TEXT, "opt" TEXT))"),
            QStringLiteral(R"(CREATE INDEX "UserLog_loginid" ON "UserLog" ("loginid", "createTime"))"),
            QStringLiteral(R"(CREATE INDEX "UserLog_createTime" ON "UserLog" ("createTime"))"),
            QStringLiteral(R"(CREATE INDEX "UserLog_username" ON "UserLog" ("username"))"),
            QStringLiteral(R"(CREATE INDEX "UserLog_logid" ON "UserLog" ("logid"))"),
            QStringLiteral(R"(CREATE TABLE "Setting" (
                id INTEGER PRIMARY KEY, "name" TEXT, "value" TEXT))"),
            QStringLiteral(R"(CREATE UNIQUE INDEX "Setting_name" ON "Setting" ("name"))"),
        },
        // 2: signatures and audit entries taken over from imported data files are marked,
        // so that they are never mistaken for this installation's own
        {
            QStringLiteral(R"(ALTER TABLE "DeviceLabel" ADD COLUMN "imported" INTEGER)"),
            QStringLiteral(R"(ALTER TABLE "UserLog" ADD COLUMN "imported" INTEGER)"),
        },
        // 3: a reading keeps the run whose audit entries belong to it, and says when the
        // read stopped before the end of the recording
        {
            QStringLiteral(R"(ALTER TABLE "DeviceLog" ADD COLUMN "loginid" TEXT)"),
            QStringLiteral(R"(ALTER TABLE "DeviceLog" ADD COLUMN "partial" INTEGER)"),
        },
        // 4: failed logins are counted per user across runs
        {
            QStringLiteral(R"(ALTER TABLE "SystemUser" ADD COLUMN "failedLogins" INTEGER)"),
            QStringLiteral(R"(ALTER TABLE "SystemUser" ADD COLUMN "lastFailedLogin" INTEGER)"),
        },
        // 5: the history list reads its rows from summary columns instead of unarchiving
        // every recording; rows saved earlier get them filled when the list first loads.
        // The summary columns are mirrored, by triggers, into a narrow table of their own:
        // in "DeviceLog" every column after the archives lies behind their overflow pages,
        // so reading them there costs as much as reading the archives. A later step that
        // adds a column to "DeviceLog" adds it here too and makes the triggers again.
        {
            QStringLiteral(R"(ALTER TABLE "DeviceLog" ADD COLUMN "protolVer" INTEGER)"),
            QStringLiteral(R"(ALTER TABLE "DeviceLog" ADD COLUMN "sensorType" INTEGER)"),
            QStringLiteral(R"(ALTER TABLE "DeviceLog" ADD COLUMN "hasHumidity" INTEGER)"),
            QStringLiteral(R"(ALTER TABLE "DeviceLog" ADD COLUMN "summaryVersion" INTEGER)"),
            QStringLiteral(R"(CREATE TABLE "DeviceLogSummary" (
                id INTEGER PRIMARY KEY,
                "logid", "logName", "logTime", "startTime", "maxTemp", "minTemp",
                "maxHumi", "minHumi", "tempUnit", "recordCount", "readCount",
                "alarmState", "signDisabled", "comment", "cId", "sn",
                "deviceType1", "travelNumber", "travelDesc", "pdfUrl",
                "pdfFileName", "createTime", "uploadTime", "startAt", "stopAt",
                "updateTime", "expiredTime", "useFlag", "warning", "signed1",
                "stars", "sensor2Available", "sensor1Type", "sensor2Type",
                "tempUnits", "maxValue1", "minValue1", "maxValue2", "minValue2",
                "deviceType", "pid", "vid", "excelFileName", "excelUrl",
                "txtFileName", "txtUrl", "generalFileName", "generalUrl",
                "maxValue3", "minValue3", "maxValue4", "minValue4", "loginid",
                "partial", "protolVer", "sensorType", "hasHumidity",
                "summaryVersion",
                "hasData" INTEGER))"),
            QStringLiteral(R"(CREATE INDEX "DeviceLogSummary_logTime" ON "DeviceLogSummary" ("logTime"))"),
            QStringLiteral(R"(CREATE INDEX "DeviceLogSummary_logid" ON "DeviceLogSummary" ("logid"))"),
            QStringLiteral(R"(INSERT INTO "DeviceLogSummary" (id,
                "logid", "logName", "logTime", "startTime", "maxTemp", "minTemp",
                "maxHumi", "minHumi", "tempUnit", "recordCount", "readCount",
                "alarmState", "signDisabled", "comment", "cId", "sn",
                "deviceType1", "travelNumber", "travelDesc", "pdfUrl",
                "pdfFileName", "createTime", "uploadTime", "startAt", "stopAt",
                "updateTime", "expiredTime", "useFlag", "warning", "signed1",
                "stars", "sensor2Available", "sensor1Type", "sensor2Type",
                "tempUnits", "maxValue1", "minValue1", "maxValue2", "minValue2",
                "deviceType", "pid", "vid", "excelFileName", "excelUrl",
                "txtFileName", "txtUrl", "generalFileName", "generalUrl",
                "maxValue3", "minValue3", "maxValue4", "minValue4", "loginid",
                "partial", "protolVer", "sensorType", "hasHumidity",
                "summaryVersion",
                "hasData")
                SELECT id,
                "logid", "logName", "logTime", "startTime", "maxTemp", "minTemp",
                "maxHumi", "minHumi", "tempUnit", "recordCount", "readCount",
                "alarmState", "signDisabled", "comment", "cId", "sn",
                "deviceType1", "travelNumber", "travelDesc", "pdfUrl",
                "pdfFileName", "createTime", "uploadTime", "startAt", "stopAt",
                "updateTime", "expiredTime", "useFlag", "warning", "signed1",
                "stars", "sensor2Available", "sensor1Type", "sensor2Type",
                "tempUnits", "maxValue1", "minValue1", "maxValue2", "minValue2",
                "deviceType", "pid", "vid", "excelFileName", "excelUrl",
                "txtFileName", "txtUrl", "generalFileName", "generalUrl",
                "maxValue3", "minValue3", "maxValue4", "minValue4", "loginid",
                "partial", "protolVer", "sensorType", "hasHumidity",
                "summaryVersion",
                length("data") > 0 FROM "DeviceLog")"),
            QStringLiteral(R"(CREATE TRIGGER "DeviceLogSummary_insert" AFTER INSERT ON "DeviceLog" BEGIN
                INSERT INTO "DeviceLogSummary" (id,
                "logid", "logName", "logTime", "startTime", "maxTemp", "minTemp",
                "maxHumi", "minHumi", "tempUnit", "recordCount", "readCount",
                "alarmState", "signDisabled", "comment", "cId", "sn",
                "deviceType1", "travelNumber", "travelDesc", "pdfUrl",
                "pdfFileName", "createTime", "uploadTime", "startAt", "stopAt",
                "updateTime", "expiredTime", "useFlag", "warning", "signed1",
                "stars", "sensor2Available", "sensor1Type", "sensor2Type",
                "tempUnits", "maxValue1", "minValue1", "maxValue2", "minValue2",
                "deviceType", "pid", "vid", "excelFileName", "excelUrl",
                "txtFileName", "txtUrl", "generalFileName", "generalUrl",
                "maxValue3", "minValue3", "maxValue4", "minValue4", "loginid",
                "partial", "protolVer", "sensorType", "hasHumidity",
                "summaryVersion",
                "hasData") VALUES (NEW.id,
                NEW."logid", NEW."logName", NEW."logTime", NEW."startTime",
                NEW."maxTemp", NEW."minTemp", NEW."maxHumi", NEW."minHumi",
                NEW."tempUnit", NEW."recordCount", NEW."readCount",
                NEW."alarmState", NEW."signDisabled", NEW."comment", NEW."cId",
                NEW."sn", NEW."deviceType1", NEW."travelNumber", NEW."travelDesc",
                NEW."pdfUrl", NEW."pdfFileName", NEW."createTime",
                NEW."uploadTime", NEW."startAt", NEW."stopAt", NEW."updateTime",
                NEW."expiredTime", NEW."useFlag", NEW."warning", NEW."signed1",
                NEW."stars", NEW."sensor2Available", NEW."sensor1Type",
                NEW."sensor2Type", NEW."tempUnits", NEW."maxValue1",
                NEW."minValue1", NEW."maxValue2", NEW."minValue2",
                NEW."deviceType", NEW."pid", NEW."vid", NEW."excelFileName",
                NEW."excelUrl", NEW."txtFileName", NEW."txtUrl",
                NEW."generalFileName", NEW."generalUrl", NEW."maxValue3",
                NEW."minValue3", NEW."maxValue4", NEW."minValue4", NEW."loginid",
                NEW."partial", NEW."protolVer", NEW."sensorType",
                NEW."hasHumidity", NEW."summaryVersion",
                length(NEW."data") > 0); END)"),
            QStringLiteral(R"(CREATE TRIGGER "DeviceLogSummary_update" AFTER UPDATE ON "DeviceLog" BEGIN
                DELETE FROM "DeviceLogSummary" WHERE id = OLD.id;
                INSERT INTO "DeviceLogSummary" (id,
                "logid", "logName", "logTime", "startTime", "maxTemp", "minTemp",
                "maxHumi", "minHumi", "tempUnit", "recordCount", "readCount",
                "alarmState", "signDisabled", "comment", "cId", "sn",
                "deviceType1", "travelNumber", "travelDesc", "pdfUrl",
                "pdfFileName", "createTime", "uploadTime", "startAt", "stopAt",
                "updateTime", "expiredTime", "useFlag", "warning", "signed1",
                "stars", "sensor2Available", "sensor1Type", "sensor2Type",
                "tempUnits", "maxValue1", "minValue1", "maxValue2", "minValue2",
                "deviceType", "pid", "vid", "excelFileName", "excelUrl",
                "txtFileName", "txtUrl", "generalFileName", "generalUrl",
                "maxValue3", "minValue3", "maxValue4", "minValue4", "loginid",
                "partial", "protolVer", "sensorType", "hasHumidity",
                "summaryVersion",
                "hasData") VALUES (NEW.id,
                NEW."logid", NEW."logName", NEW."logTime", NEW."startTime",
                NEW."maxTemp", NEW."minTemp", NEW."maxHumi", NEW."minHumi",
                NEW."tempUnit", NEW."recordCount", NEW."readCount",
                NEW."alarmState", NEW."signDisabled", NEW."comment", NEW."cId",
                NEW."sn", NEW."deviceType1", NEW."travelNumber", NEW."travelDesc",
                NEW."pdfUrl", NEW."pdfFileName", NEW."createTime",
                NEW."uploadTime", NEW."startAt", NEW."stopAt", NEW."updateTime",
                NEW."expiredTime", NEW."useFlag", NEW."warning", NEW."signed1",
                NEW."stars", NEW."sensor2Available", NEW."sensor1Type",
                NEW."sensor2Type", NEW."tempUnits", NEW."maxValue1",
                NEW."minValue1", NEW."maxValue2", NEW."minValue2",
                NEW."deviceType", NEW."pid", NEW."vid", NEW."excelFileName",
                NEW."excelUrl", NEW."txtFileName", NEW."txtUrl",
                NEW."generalFileName", NEW."generalUrl", NEW."maxValue3",
                NEW."minValue3", NEW."maxValue4", NEW."minValue4", NEW."loginid",
                NEW."partial", NEW."protolVer", NEW."sensorType",
                NEW."hasHumidity", NEW."summaryVersion",
                length(NEW."data") > 0); END)"),
            QStringLiteral(R"(CREATE TRIGGER "DeviceLogSummary_delete" AFTER DELETE ON "DeviceLog" BEGIN
                DELETE FROM "DeviceLogSummary" WHERE id = OLD.id; END)"),
        },
        // 6: a recording on one clock keeps that clock beside its start, so that the list
        // shows the start as the recording's table does; the summary mirror and its triggers
        // take the column too. Rows saved earlier have none and show their start in local time.
        {
            QStringLiteral(R"(ALTER TABLE "DeviceLog" ADD COLUMN "startClock" INTEGER)"),
            QStringLiteral(R"(ALTER TABLE "DeviceLogSummary" ADD COLUMN "startClock")"),
            QStringLiteral(R"(DROP TRIGGER "DeviceLogSummary_insert")"),
            QStringLiteral(R"(DROP TRIGGER "DeviceLogSummary_update")"),
            QStringLiteral(R"(CREATE TRIGGER "DeviceLogSummary_insert" AFTER INSERT ON "DeviceLog" BEGIN
                INSERT INTO "DeviceLogSummary" (id,
                "logid", "logName", "logTime", "startTime", "maxTemp", "minTemp",
                "maxHumi", "minHumi", "tempUnit", "recordCount", "readCount",
                "alarmState", "signDisabled", "comment", "cId", "sn",
                "deviceType1", "travelNumber", "travelDesc", "pdfUrl",
                "pdfFileName", "createTime", "uploadTime", "startAt", "stopAt",
                "updateTime", "expiredTime", "useFlag", "warning", "signed1",
                "stars", "sensor2Available", "sensor1Type", "sensor2Type",
                "tempUnits", "maxValue1", "minValue1", "maxValue2", "minValue2",
                "deviceType", "pid", "vid", "excelFileName", "excelUrl",
                "txtFileName", "txtUrl", "generalFileName", "generalUrl",
                "maxValue3", "minValue3", "maxValue4", "minValue4", "loginid",
                "partial", "protolVer", "sensorType", "hasHumidity",
                "summaryVersion", "startClock",
                "hasData") VALUES (NEW.id,
                NEW."logid", NEW."logName", NEW."logTime", NEW."startTime",
                NEW."maxTemp", NEW."minTemp", NEW."maxHumi", NEW."minHumi",
                NEW."tempUnit", NEW."recordCount", NEW."readCount",
                NEW."alarmState", NEW."signDisabled", NEW."comment", NEW."cId",
                NEW."sn", NEW."deviceType1", NEW."travelNumber", NEW."travelDesc",
                NEW."pdfUrl", NEW."pdfFileName", NEW."createTime",
                NEW."uploadTime", NEW."startAt", NEW."stopAt", NEW."updateTime",
                NEW."expiredTime", NEW."useFlag", NEW."warning", NEW."signed1",
                NEW."stars", NEW."sensor2Available", NEW."sensor1Type",
                NEW."sensor2Type", NEW."tempUnits", NEW."maxValue1",
                NEW."minValue1", NEW."maxValue2", NEW."minValue2",
                NEW."deviceType", NEW."pid", NEW."vid", NEW."excelFileName",
                NEW."excelUrl", NEW."txtFileName", NEW."txtUrl",
                NEW."generalFileName", NEW."generalUrl", NEW."maxValue3",
                NEW."minValue3", NEW."maxValue4", NEW."minValue4", NEW."loginid",
                NEW."partial", NEW."protolVer", NEW."sensorType",
                NEW."hasHumidity", NEW."summaryVersion", NEW."startClock",
                length(NEW."data") > 0); END)"),
            QStringLiteral(R"(CREATE TRIGGER "DeviceLogSummary_update" AFTER UPDATE ON "DeviceLog" BEGIN
                DELETE FROM "DeviceLogSummary" WHERE id = OLD.id;
                INSERT INTO "DeviceLogSummary" (id,
                "logid", "logName", "logTime", "startTime", "maxTemp", "minTemp",
                "maxHumi", "minHumi", "tempUnit", "recordCount", "readCount",
                "alarmState", "signDisabled", "comment", "cId", "sn",
                "deviceType1", "travelNumber", "travelDesc", "pdfUrl",
                "pdfFileName", "createTime", "uploadTime", "startAt", "stopAt",
                "updateTime", "expiredTime", "useFlag", "warning", "signed1",
                "stars", "sensor2Available", "sensor1Type", "sensor2Type",
                "tempUnits", "maxValue1", "minValue1", "maxValue2", "minValue2",
                "deviceType", "pid", "vid", "excelFileName", "excelUrl",
                "txtFileName", "txtUrl", "generalFileName", "generalUrl",
                "maxValue3", "minValue3", "maxValue4", "minValue4", "loginid",
                "partial", "protolVer", "sensorType", "hasHumidity",
                "summaryVersion", "startClock",
                "hasData") VALUES (NEW.id,
                NEW."logid", NEW."logName", NEW."logTime", NEW."startTime",
                NEW."maxTemp", NEW."minTemp", NEW."maxHumi", NEW."minHumi",
                NEW."tempUnit", NEW."recordCount", NEW."readCount",
                NEW."alarmState", NEW."signDisabled", NEW."comment", NEW."cId",
                NEW."sn", NEW."deviceType1", NEW."travelNumber", NEW."travelDesc",
                NEW."pdfUrl", NEW."pdfFileName", NEW."createTime",
                NEW."uploadTime", NEW."startAt", NEW."stopAt", NEW."updateTime",
                NEW."expiredTime", NEW."useFlag", NEW."warning", NEW."signed1",
                NEW."stars", NEW."sensor2Available", NEW."sensor1Type",
                NEW."sensor2Type", NEW."tempUnits", NEW."maxValue1",
                NEW."minValue1", NEW."maxValue2", NEW."minValue2",
                NEW."deviceType", NEW."pid", NEW."vid", NEW."excelFileName",
                NEW."excelUrl", NEW."txtFileName", NEW."txtUrl",
                NEW."generalFileName", NEW."generalUrl", NEW."maxValue3",
                NEW."minValue3", NEW."maxValue4", NEW."minValue4", NEW."loginid",
                NEW."partial", NEW."protolVer", NEW."sensorType",
                NEW."hasHumidity", NEW."summaryVersion", NEW."startClock",
                length(NEW."data") > 0); END)"),
        },
        // 7: data sets described before step 6 kept no clock for their start, though the
        // archive of one on one clock names it: they are marked (summaryVersion 0) for the
        // history list to take it from there once, writing that column alone.
        {
            QStringLiteral(R"(UPDATE "DeviceLog" SET "summaryVersion" = 0
                WHERE "summaryVersion" IS NOT NULL AND "startClock" IS NULL AND length("data") > 0)"),
        },
        // 8: signatures bound to what they were made on or came with (stepEight)
        stepEight(),
        // 9: a signature made here is bound to the id of its reading as well as to its
        // digest (SignatureBinding::ofReading), so that two readings of identical data do not
        // share rows. A row bound to the digest its reading keeps takes the reading's id
        // behind it; any other bare digest (a row copied from another reading, or made on
        // other data) stays as it is and binds nothing. A file's rows are bound to a digest
        // their id is made from and stay as they are.
        {
            QStringLiteral(R"(UPDATE "DeviceLabel" SET "digest" = CAST("digest" || CAST("logid" AS BLOB) AS BLOB)
                WHERE length("logid") > 0 AND length("digest") > 0 AND substr("digest", 1, 1) <> CAST('~' AS BLOB)
                AND EXISTS (SELECT 1 FROM "DeviceLog" g WHERE g."logid" = "DeviceLabel"."logid"
                    AND length(g."data") > 0 AND length(g."digest") > 0 AND g."digest" = "DeviceLabel"."digest"))"),
        },
    };
    return steps;
}

StoreResult runStep(QSqlDatabase &db, int version, const QStringList &statements)
{
    if (!db.transaction())
        return StoreResult::failure(storeErrorText(db.lastError()));
    QSqlQuery query(db);
    QStringList all = statements;
    all.append(QStringLiteral("PRAGMA user_version = %1").arg(version));
    for (const QString &sql : all) {
        if (!query.exec(sql)) {
            const QString reason = storeErrorText(query.lastError());
            query.finish();
            db.rollback();
            return StoreResult::failure(
                localizedFormat(QStringLiteral("升级到数据库结构版本%1$@失败：%2$@"), {version, reason}));
        }
    }
    if (!db.commit())
        return StoreResult::failure(storeErrorText(db.lastError()));
    return StoreResult::success();
}

// Indexes that only speed reads up, made whenever the file opens rather than by a step: the
// file keeps its version, so every build that reads this version still opens it, and one
// that does not know an index keeps it up to date all the same (SQLite maintains every
// index of a table on each write). Named here once; a later step never reuses the names, and
// one that drops a column an index here names drops that index first (SQLite refuses to
// drop an indexed column; a rename carries the index along).
const QStringList &readIndexes()
{
    static const QStringList statements{
        // The rows of a data set bound to anything but one digest (a file's reading lists what
        // it carries, and of the tens of thousands its import stored reads only the others).
        QStringLiteral(R"(CREATE INDEX IF NOT EXISTS "%1" ON "DeviceLabel" ("logid", "digest"))")
            .arg(StoreSchema::signatureDigestIndex()),
    };
    return statements;
}

} // namespace

namespace StoreSchema {

QString signatureDigestIndex()
{
    return QStringLiteral("DeviceLabel_logid_digest");
}

int currentVersion()
{
    return int(migrationSteps().size());
}

int versionOf(QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        if (error)
            *error = storeErrorText(query.lastError());
        return -1;
    }
    return query.value(0).toInt();
}

StoreResult migrate(QSqlDatabase &db)
{
    QString error;
    const int found = versionOf(db, &error);
    if (found < 0)
        return StoreResult::failure(error);
    if (found > currentVersion())
        return StoreResult::failure(
            localizedFormat(QStringLiteral("该文件的数据库结构版本为%1$@，由更新的程序写入；本程序只认识到版本%2$@"), {found, currentVersion()}));
    for (int version = found + 1; version <= currentVersion(); ++version) {
        const StoreResult step = runStep(db, version, migrationSteps().at(version - 1));
        if (!step)
            return step;
    }
    QSqlQuery query(db);
    for (const QString &sql : readIndexes()) {
        if (!query.exec(sql))
            return StoreResult::failure(
                localizedFormat(QStringLiteral("建立数据库索引失败：%@"), {storeErrorText(query.lastError())}));
    }
    return StoreResult::success();
}

} // namespace StoreSchema
