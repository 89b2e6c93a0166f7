#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// The entities of the local store "database.db" (data model "Model"), one struct per entity
// with one member per attribute.
//
// Absent values: a string or byte attribute that was never set is a null QString /
// QByteArray (isNull()) and is stored as SQL NULL; an empty but set text stays empty.
// Numbers, flags and dates are std::optional, so an unset number never reads as a real 0.
//
// `rowId` is the store's own identity of a saved object: empty until the object is saved,
// then used by save (update) and remove.

// One stored data set: a reading of a logger, or a cloud record mirrored locally.
struct DeviceLog
{
    std::optional<qint64> rowId;

    QString logid;
    QString logName;
    std::optional<QDateTime> logTime;
    std::optional<QDateTime> startTime;
    QByteArray data;       // keyed archive of the whole Device
    QByteArray config;     // keyed archive of the DeviceConfig
    QByteArray statistics; // keyed archive of the DeviceStatistics
    std::optional<float> maxTemp;
    std::optional<float> minTemp;
    std::optional<float> maxHumi;
    std::optional<float> minHumi;
    std::optional<qint16> tempUnit;
    std::optional<qint32> recordCount;
    std::optional<qint32> readCount;
    std::optional<qint16> alarmState;
    std::optional<bool> signDisabled;
    QString comment;
    QString cId;
    QString sn;
    QString deviceType1;
    QString travelNumber;
    QString travelDesc;
    QString pdfUrl;
    QString pdfFileName;
    std::optional<qint64> createTime;
    std::optional<qint64> uploadTime;
    std::optional<qint64> startAt;
    std::optional<qint64> stopAt;
    std::optional<QDateTime> updateTime;
    std::optional<QDateTime> expiredTime;
    std::optional<qint16> useFlag;
    std::optional<qint16> warning;
    std::optional<qint16> signed1;
    std::optional<qint16> stars;
    std::optional<qint16> sensor2Available;
    QString sensor1Type;
    QString sensor2Type;
    QString tempUnits;
    std::optional<double> maxValue1;
    std::optional<double> minValue1;
    std::optional<double> maxValue2;
    std::optional<double> minValue2;
    std::optional<qint16> deviceType;
    std::optional<qint16> pid;
    std::optional<qint16> vid;
    QString excelFileName;
    QString excelUrl;
    QString txtFileName;
    QString txtUrl;
    QString generalFileName;
    QString generalUrl;
    std::optional<double> maxValue3;
    std::optional<double> minValue3;
    std::optional<double> maxValue4;
    std::optional<double> minValue4;
    // The program run whose audit entries belong to this reading (its reports list them).
    QString loginid;
    // True when the read stopped before the end of the recording (cancelled, unplugged,
    // the logger fell silent): the records are what was read, not the whole recording.
    std::optional<bool> partial;
    // What the history list shows of the logger without unarchiving the recording: its
    // protocol generation (which sets the unused-limit mark), probe type and whether it has
    // a humidity channel. `summaryVersion` is set once these and `sn`, `deviceType1` and
    // `travelDesc` were filled from the logger object; rows saved before that lack it.
    std::optional<qint32> protolVer;
    std::optional<qint32> sensorType;
    std::optional<bool> hasHumidity;
    std::optional<qint16> summaryVersion;
    // The one clock the recording's times are on (RecordingClock, seconds east of UTC), so
    // that lists show `startTime` as the recording's table and reports do; absent for a
    // recording in local time and for data sets saved before it was kept, whose start
    // shows in local time.
    std::optional<qint32> startClock;
    // The digest of the recording as this program saved or first signed it
    // (ReadingFingerprint::signedDigest), which every signature made on it keeps too, with
    // the reading's id behind it (SignatureBinding::ofReading): the history list tells a signature of this reading from one copied onto it without
    // unarchiving the recording. Absent for data sets saved before it was kept, until one
    // is signed or its earlier signatures are bound to it.
    QByteArray digest;

    friend bool operator==(const DeviceLog &, const DeviceLog &) = default;
};

// One electronic signature on a stored data set.
struct DeviceLabel
{
    std::optional<qint64> rowId;

    QString logid;
    QString label;
    QString username;
    QString name;
    std::optional<QDateTime> createTime;
    // True for a signature taken over from an imported data file: made on another
    // installation, not by a user of this one.
    std::optional<bool> imported;
    // What the signature is bound to (SignatureBinding): the digest and the id of the
    // reading it was made on (made here), the digest of the file it came in, its reading and signature list (imported),
    // or, for a row an earlier build wrote, the reading it was stored with or that it is
    // kept apart. A row is shown as a reading's signature only where this matches it.
    QByteArray digest;

    friend bool operator==(const DeviceLabel &, const DeviceLabel &) = default;
};

// A sign meaning that users may sign with.
struct SignLabel
{
    std::optional<qint64> rowId;

    QString label;
    QString labelid;

    friend bool operator==(const SignLabel &, const SignLabel &) = default;
};

// The assignment of a sign meaning to a user.
struct UserSign
{
    std::optional<qint64> rowId;

    QString username;
    QString labelid;
    QString logid;
    std::optional<qint64> relationship; // rowId of a SignLabel; kept for the model, not set

    friend bool operator==(const UserSign &, const UserSign &) = default;
};

// A compliance-mode user.
struct SystemUser
{
    std::optional<qint64> rowId;

    QString username;
    QString password;
    QString name;
    QString position;
    QString remark;
    // 0 administrator, 1 ordinary user; kept as stored, never narrowed: any other value
    // another program wrote is a type this program cannot read, which holds no right
    // (AccountType).
    QVariant type;
    // 0 normal, 1 locked; anything else another program sharing the store wrote is kept as it
    // is stored (see AccountStatus), never narrowed or rewritten by a read.
    QVariant status;
    std::optional<qint16> authority; // rights bits of an ordinary user
    std::optional<qint16> initFlag;  // 1 once the user has set a password of their own
    std::optional<QDateTime> createTime;
    std::optional<QDateTime> updatePassTime;
    std::optional<QDateTime> loginTime;
    // Wrong passwords given for this user since its last successful login, and when the
    // last one was given (milliseconds since the epoch): kept in the store so that a restart
    // does not reset them. Kept as stored, like the state: a count or time in a form this
    // program cannot read is the limit reached, never 0 (FailedLogins).
    QVariant failedLogins;
    QVariant lastFailedLogin;

    friend bool operator==(const SystemUser &, const SystemUser &) = default;
};

// One audit-trail entry.
struct UserLog
{
    std::optional<qint64> rowId;

    QString username;
    std::optional<qint16> opttype;
    std::optional<qint16> type; // 0 user administration and security, 1 data, 2 device
    QString detail;
    std::optional<QDateTime> createTime;
    QString loginid;
    QString logid;
    QString opt;
    // True for an entry taken over from an imported data file: it belongs to the audit
    // trail of another installation, never to this one's own runs.
    std::optional<bool> imported;

    friend bool operator==(const UserLog &, const UserLog &) = default;
};

// A name/value pair.
struct Setting
{
    std::optional<qint64> rowId;

    QString name;
    QString value;

    friend bool operator==(const Setting &, const Setting &) = default;
};
