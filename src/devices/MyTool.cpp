/*
 * Gathers small helpers that mostly need no object: model tests passed on to ModelGroups, random
 * passwords, a replaceable clipboard hook and date checks. The hook is the one piece of state
 * callers can change, and it must be set before a copy can have an effect.
 */
#include "devices/MyTool.h"

#include "devices/Device.h"
#include "devices/ModelGroups.h"

#include <QDebug>
#include <QRandomGenerator>
#include <QSettings>
#include <QTimeZone>

MyTool &MyTool::sharedSingleton()
{
    static MyTool instance;
    return instance;
}

bool MyTool::isHDQ6GPro(const Device &device)
{
    return ModelGroups::isHDQ6GPro(device);
}

bool MyTool::isZI4Dad(const Device &device)
{
    return ModelGroups::isZI4Dad(device);
}

bool MyTool::supportHumidity(const Device &device)
{
    return isHDQ6GPro(device) || device.hasHumidity();
}

QString MyTool::generatePasswordWithLength(int length)
{
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789");
    QString password;
    if (length <= 0)
        return password;
    password.reserve(length);
    // bounded() excludes its argument, so the index stays within the alphabet; system() draws from
    // the operating system's generator, not a seeded sequence.
    for (int i = 0; i < length; ++i)
        password.append(alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size()))));
    return password;
}

bool MyTool::isDarkMode() const
{
    // Without the key the value becomes an empty string, which gives false.
    return QSettings().value(QStringLiteral("AppleInterfaceStyle")).toString() == QLatin1StringView("Dark");
}

namespace {
std::function<void(const QString &)> &clipboardWriter()
{
    static std::function<void(const QString &)> writer;
    return writer;
}
} // namespace

void MyTool::setClipboardWriter(std::function<void(const QString &)> writer)
{
    clipboardWriter() = std::move(writer);
}

void MyTool::copyToClipboard(const QString &text)
{
    // An unset std::function tests false; calling it would throw std::bad_function_call.
    if (const auto &writer = clipboardWriter())
        writer(text);
}

QDateTime MyTool::adjustDateForDST(const QDateTime &date)
{
    // Subtracts the hour unconditionally, 12:00 becoming 11:00, without asking
    // isDayLightSavingTime.
    return date.addSecs(-3600);
}

bool MyTool::isDayLightSavingTime()
{
    // The zone name carries trailing blanks, as it always has; no time-zone database knows
    // it, so this answers false.
    const QTimeZone zone(QByteArrayLiteral("Europe/Berlin               "));
    if (!zone.isValid()) {
        qDebug() << "🤠无法获取指定时区的信息。";
        return false;
    }
    return zone.isDaylightTime(QDateTime::currentDateTimeUtc());
}
