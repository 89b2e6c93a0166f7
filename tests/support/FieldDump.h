#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class DeviceConfig;
class DeviceDataRecord;
class DeviceStatistics;

// The fields of the data classes as "name = value" texts, for golden files: a fixture's
// expected values are written by hand in this form and compared field by field, so that a
// field decoded from the wrong place shows up by name.
//
// Value forms: integers in decimal; decimals and single-precision values as the shortest
// text that reads back as the same number (25.3, -0.5, 1.12); texts in double quotes with
// \\, \" and \xNN escapes; dates as local "yyyy-MM-dd HH:mm:ss" (".zzz" when there are
// milliseconds; UTC after showDatesInUtc(true)); flags as true (false is left out). Absent
// values are left out.
namespace FieldDump {

using Fields = QList<std::pair<QString, QString>>;

Fields of(const DeviceConfig &config);
// Nested records appear under their property name ("tagRecord1.Temperature").
Fields of(const DeviceStatistics &statistics);
Fields of(const DeviceDataRecord &record, const QString &prefix = QString());

// Dates of archives are instants: show them in UTC so that their fixtures hold in any zone.
void showDatesInUtc(bool utc);

QString integer(qint64 value);
QString decimal(double value);
QString single(float value);
QString text(const QString &value);
QString date(const QDateTime &value);

// Adds `prefix` to every name.
Fields prefixed(const Fields &fields, const QString &prefix);

// An expected-field file: one "name = value" per line, '#' starts a comment. Reports a line
// without " = " or a name given twice through `error`.
std::optional<Fields> load(const QString &path, QString *error);

// What differs between the expected and the decoded fields: a field expected but absent or
// with another value, and a field decoded but not expected (it should be absent).
QStringList differences(const Fields &expected, const Fields &actual);

} // namespace FieldDump
