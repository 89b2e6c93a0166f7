#pragma once

#include "cloud/LegacyAccount.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

class Device;
class DeviceConfig;
class DeviceStatistics;
struct DeviceLog;

// Where a record stands in the transfer queue. 4 is not used.
enum CloudTransferStatus : qint64 {
    CloudTransferWaiting = 0,
    CloudTransferDownloading = 1,
    CloudTransferDone = 2,
    CloudTransferDownloadFailed = 3,
    CloudTransferUploading = 5,
    CloudTransferUploadFailed = 6,
};

// One file of a cloud record. Only fileUrl and fileName are used: the record download
// fetches the one and stores it under the other.
struct FileListItem
{
    qint64 id = 0;
    qint64 rid = 0;
    qint64 fileType = 0;
    QString fileUrl;
    QString fileName;
    bool deleteFlag = false;
    QString gmtCreate;
    QString gmtModify;

    static FileListItem fromJson(const QJsonObject &object);
};

// A data set on its way to or from the cloud: a record of the platform's list (or the one
// an upload returns), a stored data set prepared for the history list and for uploads, and
// an element of the transfer lists, whose state and file locations change while it is listed.
// Absent values are empty or zero.
struct ApiPRalFileVo
{
    QString ID;
    QString deviceType1;
    QString pdfFileName; // where the record's files are on this computer
    QString excelFileName;
    QString txtFileName;
    QString generalFileName;
    QDateTime updateTime;
    qint64 storedCreateTime = 0; // see createTime()
    QDateTime expiredTime;
    ApiDateVo uploadTime;
    qint64 useFlag = 0;
    QString sn;
    QString localId; // logid of the stored data set it was uploaded from
    QString dataName; // also names the folder of the record's files
    QString travelNumber;
    qint64 recordCount = 0;
    qint64 readCount = 0;
    double maxValue1 = 0;
    double minValue1 = 0;
    double maxValue2 = 0;
    double minValue2 = 0;
    double maxValue3 = 0;
    double minValue3 = 0;
    double maxValue4 = 0;
    double minValue4 = 0;
    qint64 sensor2Available = 0;
    QString tempUnits; // "℃" or "℉"
    ApiDateVo startAt;
    ApiDateVo stopAt;
    qint64 warning = 0;
    qint64 signed1 = 0;
    qint64 stars = 0;
    QString sensor1Type; // "Tem" or "Humi"
    QString sensor2Type;
    QString travelDesc;
    QString comment;
    QString pdfUrl; // like pdfFileName
    QString excelUrl;
    QString txtUrl;
    QString generalUrl;

    // Local only: the logger object of a stored data set with its settings and statistics.
    std::shared_ptr<Device> device;
    qint16 alarmState = 0;
    std::shared_ptr<DeviceConfig> config;
    std::shared_ptr<DeviceStatistics> statistics;
    qint16 deviceType = 0;
    QString logid;
    QString logName;
    QDateTime logTime;
    double logSecondTime = 0;
    float maxHumi = 0;
    float maxTemp = 0;
    float minHumi = 0;
    float minTemp = 0;
    qint16 pid = 0;
    qint16 vid = 0;
    bool signDisabled = false;
    QDateTime startTime;
    qint16 tempUnit = 0;
    qint64 createUserId = 0;
    QString deviceName;
    QString deviceTypeName;
    QString startAtString;    // the platform's "startAt" text
    QString createTimeString; // the platform's "createTime" text
    bool deleteFlag = false;
    QString gmtCreate;
    QString gmtModify;
    QList<FileListItem> fileList;
    QString taskTime; // when it was queued, as the user reads dates
    qint64 cloundStatus = CloudTransferWaiting;

    // Seconds since 1970 of createTimeString read as the platform's time; the stored value
    // when the text is empty or not a time.
    qint64 createTime() const;

    // A record of the platform's reply. Members of another kind than the field expects are
    // read where the meaning is plain (a number in a text, a numeric text in a number) and
    // left out otherwise; a record is always made.
    static ApiPRalFileVo fromJson(const QJsonObject &object);
    // Objects in order; elements that are not objects are left out.
    static QList<ApiPRalFileVo> listFromJson(const QJsonArray &array);

    // The record of a stored data set, with its unarchived logger object when the archive
    // can be read.
    static ApiPRalFileVo log2VO(const DeviceLog &log);
    // The local half of log2VO: summary values and the logger object, without its settings
    // and statistics.
    void addlog(const DeviceLog &log);

    // A new random identifier: 32 lower-case hexadecimal digits.
    static QString GetUUID();
};
