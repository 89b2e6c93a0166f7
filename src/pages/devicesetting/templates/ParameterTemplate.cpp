/*
 * Turns a set of logger parameters into template bytes and back, and moves them to and from files.
 * write encodes first and read hands its bytes to decode, so the password is dropped in both
 * directions. A failure comes back as an empty result or false; proposedFileName stands apart and
 * only suggests a name.
 */
#include "pages/devicesetting/templates/ParameterTemplate.h"

#include "cloud/RecordFolder.h"
#include "devices/Device.h"
#include "foundation/archive/KeyedArchiver.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/SystemErrorText.h"
#include "reports/files/AtomicFile.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// A template holds one flat object of about 130 scalar keys; these bounds leave room for
// ten times that and refuse anything built to exhaust the reader.
UnarchiveLimits templateLimits()
{
    UnarchiveLimits limits;
    limits.maxDepth = 4;
    limits.maxObjects = 4096;
    limits.maxBytes = 256 * 1024;
    return limits;
}

void dropPassword(DeviceConfig &settings)
{
    settings.Password.reset();
    settings.isPasswordEnable.reset();
}

} // namespace

QByteArray ParameterTemplate::encode(DeviceConfig settings, QString *error)
{
    // settings is a copy, so clearing the password here leaves the caller's configuration as it
    // was.
    dropPassword(settings);
    return KeyedArchiver::archivedData(ArchiveValue::fromObject(settings.toArchiveObject()), error);
}

std::optional<DeviceConfig> ParameterTemplate::decode(const QByteArray &bytes, QString *error)
{
    DeviceConfig::registerArchiveClass();
    QString reason;
    const std::optional<ArchiveValue> root = KeyedUnarchiver::unarchive(bytes, &reason, templateLimits());
    if (!root) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    const ArchiveObjectPtr object = root->object();
    // A readable archive may still hold something else: a root that is no object, or an object of
    // another class, is refused before its fields are taken.
    if (!object || object->className() != DeviceConfig::archiveClassName()) {
        if (error)
            *error = localizedFormat(QStringLiteral("存档的根是%@，而不是参数集"),
                                     {object ? object->className() : root->kindText()});
        return std::nullopt;
    }
    DeviceConfig settings = DeviceConfig::fromArchiveObject(*object);
    // Cleared here as well, since the bytes need not come from encode.
    dropPassword(settings);
    return settings;
}

bool ParameterTemplate::write(const QString &path, const DeviceConfig &settings, QString *error)
{
    const QByteArray bytes = encode(settings, error);
    // Empty bytes mean that encoding failed; returning now leaves an existing file at path
    // untouched.
    if (bytes.isEmpty())
        return false;
    return AtomicFile::write(path, bytes, error);
}

std::optional<DeviceConfig> ParameterTemplate::read(const QString &path, QString *error)
{
    QFile file(path);
    const qint64 limit = templateLimits().maxBytes;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, fileErrorText(file));
        return std::nullopt;
    }
    if (file.size() > limit) {
        if (error)
            *error = localizedFormat(QStringLiteral("%1$@：%2$@字节，超过了模板的大小"), {path, file.size()});
        return std::nullopt;
    }
    // One byte more than the limit of 262144 is asked for, so that a file that grew after the size
    // check reaches decode as too large instead of being cut to fit.
    const QByteArray bytes = file.read(limit + 1);
    return decode(bytes, error);
}

QString ParameterTemplate::proposedFileName(const Device &device)
{
    QString name;
    if (device.logName && !device.logName->isEmpty()) {
        name = *device.logName;
    } else {
        QStringList parts;
        if (device.config && device.config->Serial && !device.config->Serial->isEmpty())
            parts.append(*device.config->Serial);
        if (device.config && device.config->TravelNum && !device.config->TravelNum->isEmpty())
            parts.append(*device.config->TravelNum);
        // Serial "A1" and TravelNum "7" give "A1_7"; with one of them missing the other stands
        // alone, and with neither the name is empty.
        name = parts.join(QLatin1Char('_'));
    }
    // Characters other systems refuse as well, for a template carried elsewhere.
    static const QRegularExpression forbidden(QStringLiteral(R"([*?"<>|])"));
    name.replace(forbidden, QStringLiteral("_"));
    return RecordFolder::safeComponent(name, QStringLiteral("template"));
}
