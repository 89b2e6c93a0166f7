#pragma once

#include <QString>
#include <QVariant>

#include "QVCorvaneLogExport.h"

// Answers brand-dependent resources ("logo", "Software", "BaseApi") for the software type
// that the program sets once at start-up. Answers are constant texts owned by the library.
class QVCORVANELOGSDK_EXPORT QVCorvaneLogManager
{
public:
    static QVCorvaneLogManager *sharedManager();

    // Stores the number's integer value and logs the change.
    void setSoftwareType(const QVariant &type);

    QString getResourceNameByKey(const QString &key) const;
    // The short form the program calls.
    QString GRK(const QString &key) const { return getResourceNameByKey(key); }

    qint64 sfType() const { return m_sfType; }
    void setSfType(qint64 type) { m_sfType = type; }

    QVCorvaneLogManager(const QVCorvaneLogManager &) = delete;
    QVCorvaneLogManager &operator=(const QVCorvaneLogManager &) = delete;

private:
    QVCorvaneLogManager() = default;
    qint64 m_sfType = 0;
};
