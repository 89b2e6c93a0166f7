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

Outcome read(const QString &path, const Progress &progress, const std::atomic<bool> *cancel)
{
    Outcome outcome;
    outcome.kind = kindOf(path);
    const auto cancelSeen = [cancel] { return cancel && cancel->load(); };
    switch (outcome.kind) {
    case Kind::Acvn:
        // The archive is read whole; it touches the store only once the page takes it.
        outcome.device = AcvnFile::read(path, &outcome.error);
        break;
    case Kind::Csf: {
        QVCommonFileCreator creator;
        creator.setImportProgress(progress);
        creator.setCancelFlag(cancel);
        outcome.device = creator.importFile(path, &outcome.error);
        break;
    }
    case Kind::Unknown:
        outcome.error = localizedString(QStringLiteral("文件解析错误,不能导入"));
        break;
    }
    // A CSF reading that came back was stored before the cancel could stop it, and stays; an
    // ACVN archive has stored nothing yet.
    const bool stored = outcome.device && outcome.kind == Kind::Csf;
    if (outcome.kind != Kind::Unknown && !stored && cancelSeen()) {
        outcome.device.reset();
        outcome.cancelled = true;
        outcome.error = localizedString(QStringLiteral("导入已取消,未保存文件中的任何数据"));
        return outcome;
    }
    if (outcome.device) {
        outcome.device->identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        outcome.device->isConnecting = false;
    }
    return outcome;
}

} // namespace HistoryImport
