/*
 * Copies the text members of the server's certificate reply into a plain model, key by key, so
 * that the window can show each field without testing whether it was there.
 */
#include "frame/status/certificate/QVDataLogCerModel.h"

#include "foundation/collections/TRWSafeJson.h"

QVDataLogCerModel QVDataLogCerModel::fromData(const QJsonObject &data)
{
    const auto text = [&data](const char *key) {
        // Keys are matched exactly, so one spelled differently from the reply gives an empty text
        // and no error.
        return trw_stringValueForKey(data, QString::fromLatin1(key)).value_or(QString());
    };
    QVDataLogCerModel model;
    model.certificate_ur1 = text("certificate_ur1");
    model.serial_number = text("serial_number");
    model.series = text("series");
    model.model = text("model");
    model.certificate_number = text("certificate_number");
    model.expiration_at = text("expiration_at");
    model.created_at = text("created_at");
    model.calibration_organization = text("calibration_organization");
    model.firmware_version = text("firmware_version");
    model.validation_at = text("validation_at");
    model.update_at = text("update_at");
    model.customer_name = text("customer_name");
    return model;
}
