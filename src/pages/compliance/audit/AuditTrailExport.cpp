#include "pages/compliance/audit/AuditTrailExport.h"

#include "foundation/WriteFailure.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/i18n/SystemErrorText.h"
#include "foundation/store/LocalStore.h"
#include "reports/pdf/PDFCreator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <exception>
#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

namespace AuditTrailExport {

bool Cancel::cancel()
{
    int expected = Running;
    return m_state.compare_exchange_strong(expected, Cancelled) || expected == Cancelled;
}

bool Cancel::beginCommit()
{
    int expected = Running;
    return m_state.compare_exchange_strong(expected, Committing) || expected == Committing;
}

namespace {

constexpr qint64 kAuditExportSteps = 3;

QString auditPartialPath(const QString &destination)
{
    const QFileInfo info(destination);
    // Short whatever the destination's name, so that every name the file system takes works.
    return info.dir().filePath(u".%1.part.pdf"_s.arg(QUuid::createUuid().toString(QUuid::Id128).left(12)));
}

Outcome auditExportFailed(const QString &why)
{
    return {Outcome::Result::Failed, why};
}

} // namespace

Outcome run(const Request &request, Cancel &cancel, const Progress &progress)
{
    const auto step = [&progress](qint64 done) {
        if (progress)
            progress(kAuditExportSteps, done);
    };
    step(0);
    const StoreFetch<QList<UserLog>> entries = LocalStore::shared().findAll<UserLog>(request.query);
    if (!entries)
        return auditExportFailed(entries.error);
    step(1);
    if (cancel.isCancelled())
        return {Outcome::Result::Cancelled, QString()};

    const QString partial = auditPartialPath(request.destination);
    PDFCreator creator;
    creator.setLanguageZh(request.languageZh);
    creator.setLanguageType(request.languageType);
    creator.setFileName(QFileInfo(request.destination).fileName());
    // The export runs on a worker: whatever a library throws ends it as a failure, not the program.
    bool written = false;
    try {
        written = creator.exportPDFLogWithDevice(nullptr, partial, request.date, entries.value);
    } catch (const std::exception &e) {
        QFile::remove(partial);
        return auditExportFailed(WriteFailure::message(request.destination, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        QFile::remove(partial);
        return auditExportFailed(WriteFailure::message(request.destination, QString()));
    }
    if (!written || !cancel.beginCommit()) {
        QFile::remove(partial);
        if (!written) {
            // The user knows the file by the name they chose, not by the one written first.
            QString why = creator.errorString();
            why.replace(partial, request.destination);
            return auditExportFailed(why.isEmpty() ? WriteFailure::message(request.destination, QString()) : why);
        }
        return {Outcome::Result::Cancelled, QString()};
    }
    step(2);

    // rename() replaces the destination in one step: a reader sees the old file or the new.
    std::error_code code;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(partial).toStdString()),
                            std::filesystem::path(QFile::encodeName(request.destination).toStdString()), code);
    if (code) {
        QFile::remove(partial);
        return auditExportFailed(WriteFailure::message(request.destination, systemErrorText(code.value())));
    }
    step(3);
    return {Outcome::Result::Written, QString()};
}

} // namespace AuditTrailExport
