#include "frame/compliance/SignatureRecords.h"

#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"
#include "foundation/store/SignatureBinding.h"
#include "reports/files/DataSetEntries.h"

#include <QCoreApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace SignatureRecords {

namespace {

constexpr int kHistoryReloadDelayMs = 2000;

} // namespace

StoreFetch<QList<DeviceLabel>> ofDataSet(const QString &logid)
{
    // A condition on an absent id would gather every signature that has none.
    if (logid.isEmpty())
        return StoreFetch<QList<DeviceLabel>>::found({});
    return LocalStore::shared().findAll<DeviceLabel>(u"logid"_s, logid, u"createTime"_s, true);
}

StoreResult sign(const SystemUser &signer, const QString &logid, const QByteArray &shownDigest, const QString &meaning,
                 const QDateTime &now)
{
    if (logid.isEmpty())
        return StoreResult::failure(localizedString(QStringLiteral("数据集没有标识符")));
    // The signature keeps the digest of the reading as the store keeps it and the id it is
    // stored under: the reading it is made on, whatever is later copied or changed.
    const StoreFetch<QByteArray> stored = DataSetEntries::storedReadingDigest(logid);
    if (!stored)
        return stored;
    if (stored.value.isEmpty())
        return StoreResult::failure(localizedString(u"此数据没有保存在本机,不能签名"_s));
    if (stored.value != shownDigest)
        return StoreResult::failure(localizedString(u"显示的数据与本机保存的数据不同,不能签名"_s));
    DeviceLabel signature;
    signature.digest = SignatureBinding::ofReading(stored.value, logid);
    signature.logid = logid;
    signature.label = meaning;
    signature.username = signer.username;
    signature.name = signer.name;
    signature.createTime = now;
    signature.imported = false;
    QString dataSetName;
    const StoreResult saved = LocalStore::shared().saveAndWait([&signature, &dataSetName](StoreContext &ctx) {
        const std::optional<DeviceLog> signedSet = ctx.findFirst<DeviceLog>(u"logid"_s, signature.logid);
        if (ctx.failed())
            return false;
        dataSetName = signedSet ? signedSet->logName : QString();
        return ctx.save(signature);
    });
    if (!saved)
        return saved;
    // The entries say which data set was signed: the name a user knows it by and the
    // identifier that tells apart readings of the same name, as the entry of a deletion does.
    const QString dataSet = dataSetName.isEmpty() ? logid : u"%1 (%2)"_s.arg(dataSetName, logid);
    Constants::addDataSetLog(logid, AuditOperation::SignData, AuditCategory::Data, localizedString(u"签名成功"_s));
    Constants::addDataSetLog(logid, AuditOperation::SignData, AuditCategory::Data,
                             localizedFormat(u"用户%@签名了数据"_s, {signer.username}) + u": "_s + dataSet);
    return saved;
}

void announceSignature(const QString &logid)
{
    NotificationCenter::sharedInstance().post(QString(NotificationName::SignData), logid);
    QTimer::singleShot(kHistoryReloadDelayMs, qApp,
                       [] { NotificationCenter::sharedInstance().post(QString(NotificationName::HistoryReload)); });
}

void auditCancelled(const SystemUser &signer, const QString &logid)
{
    Constants::addDataSetLog(logid, AuditOperation::SignData, AuditCategory::Data,
                             localizedFormat(u"用户%@签名数据失败"_s, {signer.username}));
}

void endSignerAuthorisation()
{
    Constants *constants = Constants::getInstance();
    const std::optional<SystemUser> signer = constants->signUser();
    if (!signer)
        return;
    const std::optional<SystemUser> current = constants->currentUser();
    if (current && current->username == signer->username)
        return;
    Constants::addLog(AuditOperation::Logout, AuditCategory::Administration,
                      localizedFormat(u"签名用户%@退出登录"_s, {signer->username}));
    constants->setSignUser(std::nullopt);
}

} // namespace SignatureRecords
