/*
 * Answers branding lookups by key from one shared manager, giving the brand name or the cloud base
 * address. The software type stored by setSoftwareType selects the address, so it must be set
 * first: with a type other than 1001 or 1002, each key yields an empty string.
 */
#include "QVCorvaneLogManager.h"
#include "QVCorvaneLogSDK.h"

#include <QDebug>

extern "C" {
const double QVCorvaneLogSDKVersionNumber = 1.0;
const unsigned char QVCorvaneLogSDKVersionString[] =
    "@(#)PROGRAM:QVCorvaneLogSDK  PROJECT:QVCorvaneLogSDK-1\n";
}

namespace {
// Deployment endpoints of the cloud platform: production (type 1001) and test (type 1002).
const QString kProductionBaseApi = QStringLiteral("https://cloud.corvanelog.example");
const QString kTestBaseApi = QStringLiteral("http://cloud-test.corvanelog.example:10023");
const QString kBrandName = QStringLiteral("XX");
}

QVCorvaneLogManager *QVCorvaneLogManager::sharedManager()
{
    // Function-local static: created once, thread-safe, never destroyed before exit.
    static QVCorvaneLogManager *manager = new QVCorvaneLogManager;
    return manager;
}

void QVCorvaneLogManager::setSoftwareType(const QVariant &type)
{
    // A value that cannot be converted becomes 0, which leaves the lookups empty.
    m_sfType = type.toLongLong();
    qInfo().noquote() << QStringLiteral("QVCorvaneLogSDK 初始化设置成功，类型为:%1").arg(type.toString());
}

QString QVCorvaneLogManager::getResourceNameByKey(const QString &key) const
{
    if (m_sfType != 1001 && m_sfType != 1002)
        return QString();
    if (key == QLatin1String("logo") || key == QLatin1String("Software"))
        return kBrandName;
    // The check at the top leaves only 1002 for the second branch.
    if (key == QLatin1String("BaseApi"))
        return m_sfType == 1001 ? kProductionBaseApi : kTestBaseApi;
    return QString();
}
