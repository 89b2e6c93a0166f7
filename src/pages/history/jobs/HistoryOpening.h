#pragma once

#include "devices/Device.h"
#include "pages/history/list/HistoryRow.h"

#include <QList>
#include <QStringList>

// The rules for what the history opens in its device page.
namespace HistoryOpening {

inline constexpr int kMaxOpened = 30;

enum class Refusal {
    None,
    NothingChosen, // "请选择需要查看的数据"
    NoLocalData,   // "本地没有可查看的数据"
    TooMany,       // "最多能查看30条历史记录"
    MixedUnits,    // "要查看的数据温度单位不一致"
    MixedSensors,  // "无法同时查询传感器类型不一致的数据"
};

// The untranslated message of a refusal; empty for None.
QString message(Refusal refusal);

// What to open for the chosen rows: their recordings, the CSF file of the first row when
// none has one, or a refusal. Checked before anything is unarchived.
struct Plan
{
    Refusal refusal = Refusal::None;
    QStringList logids;   // rows with local data, in order
    QString csfFile;      // set when the first row's CSF file is to be opened instead
};
Plan plan(const QList<HistoryRow> &chosen);

// The CSF file of a row: "<name>.csf" in its report folder when that exists, else
// "<name>_<logid>.csf" there, whether or not it exists.
QString csfFilePath(const HistoryRow &row);

// Units and sensor configuration must agree with the first device; the walk stops at the
// first device that differs, testing its unit first.
Refusal checkDevices(const QList<DevicePtr> &devices);

} // namespace HistoryOpening
