#include "app/session/CloudRecordPoster.h"

#include "cloud/ApiPRalFileVo.h"
#include "cloud/QVFileNet.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSession)

void CloudRecordPoster::addRecorderToCloud(const DeviceLog &log, const DevicePtr &device, const QDateTime &createTime)
{
    if (!device) {
        qCWarning(lcSession).noquote() << "data set" << log.logid << "was not posted to the cloud: no logger";
        return;
    }
    // The data set was archived from this logger a moment ago: its summary and the logger's
    // settings are the record, without reading a possibly large archive back on the main
    // thread.
    ApiPRalFileVo record;
    record.dataName = log.logName;
    record.comment = log.comment;
    record.localId = log.logid;
    record.deviceTypeName = log.deviceType1;
    record.config = device->config;
    const QString logid = log.logid;
    QVFileNet::addRecorderToCloudFromBluetoothWithLog(
        record, log.alarmState.value_or(0), log.signDisabled.value_or(false), createTime, *device, logid,
        [logid](const QJsonValue &, const std::optional<CloudError> &error) {
            if (error)
                qCWarning(lcSession).noquote() << "data set" << logid << "was not posted to the cloud:" << error->message;
            else
                qCInfo(lcSession).noquote() << "data set" << logid << "was posted to the cloud";
        });
}
