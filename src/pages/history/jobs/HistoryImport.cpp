#include "pages/history/jobs/HistoryImport.h"

#include "foundation/i18n/LocalizedStringManager.h"
#include "reports/files/AcvnFile.h"
#include "reports/files/QVCommonFileCreator.h"

#include <QUuid>

namespace HistoryImport {

Kind kindOf(const QString &path)
{
    const QString upper = path.toUpper();
    if (upper.endsWith(QStringLiteral(".ACVN")))
        return Kind::Acvn;
    if (upper.endsWith(QStringLiteral(".CSF")))
        return Kind::Csf;
    return Kind::Unknown;
}

Outcome read(const QString &path, const Progress &progress)
{
    Outcome outcome;
    outcome.kind = kindOf(path);
    switch (outcome.kind) {
    case Kind::Acvn:
        outcome.device = AcvnFile::read(path, &outcome.error);
        break;
    case Kind::Csf: {
        const std::optional<QJsonValue> document = QVCommonFileCreator::decodeCSFFile(path, &outcome.error);
        if (document) {
            QVCommonFileCreator creator;
            creator.setRecordProgress(progress);
            outcome.device = creator.convertToModelWithDictionary(document, &outcome.error);
        }
        break;
    }
    case Kind::Unknown:
        outcome.error = localizedString(QStringLiteral("文件解析错误,不能导入"));
        break;
    }
    if (outcome.device) {
        outcome.device->identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        outcome.device->isConnecting = false;
    }
    return outcome;
}

} // namespace HistoryImport
