#pragma once

#include <QJsonObject>
#include <QString>

// The calibration certificate of one logger as the calibration server describes it; the
// reply's keys carry the same names.
struct QVDataLogCerModel
{
    QString certificate_ur1;
    QString serial_number;
    QString series;
    QString model;
    QString certificate_number;
    QString expiration_at;
    QString created_at;
    QString calibration_organization;
    QString firmware_version;
    QString validation_at;
    QString update_at;
    QString customer_name;

    // Missing or non-text members become empty texts (numbers give their decimal text).
    static QVDataLogCerModel fromData(const QJsonObject &data);
};
