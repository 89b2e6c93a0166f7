/*
 * Sends a record's new remark and reduces each way it can end to accepted or a reason to show. An
 * empty id is answered at once, before update() returns; otherwise one of the two callbacks, which
 * share `done`, reports the result.
 */
#include "cloud/CloudRecordRemark.h"

#include "cloud/CloudReplyCode.h"
#include "cloud/QVCloundUser.h"
#include "cloud/QVNet.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QJsonObject>

namespace CloudRecordRemark {

void update(const QString &recordId, const QString &remark, std::function<void(bool, const QString &)> done)
{
    auto finish = std::make_shared<std::function<void(bool, const QString &)>>(std::move(done));
    if (recordId.isEmpty()) {
        // Without the record's id the platform cannot be told which record changed.
        (*finish)(false, localizedString(QStringLiteral("修改失败")));
        return;
    }
    const QString url = QVCloundUser::sharedClient()->baseUrl() + QLatin1String(kPath);
    const QJsonObject body{{QStringLiteral("id"), recordId}, {QStringLiteral("userDesc"), remark}};
    QVNet::PUT(
        url, body,
        [finish](const QJsonValue &reply) {
            if (isCloudSuccess(reply)) {
                (*finish)(true, QString());
                return;
            }
            // A reply that is not an object, or has no "message" text, gives an empty string here,
            // and the general failure text is shown in its place. A message that did come is
            // looked up for translation first.
            const QString message = reply.toObject().value(QStringLiteral("message")).toString();
            (*finish)(false, message.isEmpty() ? localizedString(QStringLiteral("修改失败")) : localizedString(message));
        },
        [finish](const CloudError &error) {
            (*finish)(false, localizedString(QStringLiteral("修改失败")) + QStringLiteral(": ") + error.message);
        });
}

} // namespace CloudRecordRemark
