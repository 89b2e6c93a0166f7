#pragma once

#include <QString>

#include <functional>

// Where the cloud client's requests go, by role. The platform host (login, account pages,
// the older form-encoded interface) is asked of a source at every use, so that a change of
// configuration applies to the next request; the program installs the branding library's
// "BaseApi" there, tests their local server.
class CloudHosts
{
public:
    static CloudHosts &shared();

    // The platform's base address without a trailing "/"; empty when no source is installed.
    QString platformBase() const;
    void setPlatformSource(std::function<QString()> source) { m_platformSource = std::move(source); }

    // The object-storage host of the published firmware list (HTTPS), without a trailing "/".
    QString firmwareListBase() const { return m_firmwareListBase; }
    void setFirmwareListBase(const QString &base) { m_firmwareListBase = base; }

    // The platform's development server (plain HTTP, port 8088), which takes the record JSON
    // upload and answers the record queries; without a trailing "/".
    QString recordServerBase() const { return m_recordServerBase; }
    void setRecordServerBase(const QString &base) { m_recordServerBase = base; }

    // The calibration data server with its port, without a trailing "/".
    QString calibrationBase() const { return m_calibrationBase; }
    void setCalibrationBase(const QString &base) { m_calibrationBase = base; }

    // The version-check backend, with its base path, ending in "/".
    QString versionCheckBase() const { return m_versionCheckBase; }
    void setVersionCheckBase(const QString &base) { m_versionCheckBase = base; }

private:
    CloudHosts() = default;

    std::function<QString()> m_platformSource;
    QString m_firmwareListBase = QStringLiteral("https://firmware.corvanelog.example");
    QString m_recordServerBase = QStringLiteral("http://records.corvanelog.example:8088");
    QString m_calibrationBase = QStringLiteral("http://calibration.corvanelog.example:44331");
    QString m_versionCheckBase = QStringLiteral("https://version.corvanelog.example:443/1.1/classes/");
};
