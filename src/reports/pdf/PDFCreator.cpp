/*
 * Assembles two kinds of PDF from pages drawn elsewhere: the report of a reading and a listing of
 * audit entries. Each export gathers what it prints and works out the page total before the first
 * page is drawn, because the total travels in the context handed to the pages. The pages then go
 * into a PdfDocument, whose finish() protects it and writes it to the destination. Failures go
 * through fail(), which leaves the reason for errorString(). Language flags and file name must be
 * set before an export starts, since the context copies them.
 */
#include "reports/pdf/PDFCreator.h"

#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "foundation/ComplianceMode.h"
#include "foundation/Constants.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"
#include "reports/files/DataSetEntries.h"
#include "reports/pdf/PdfDocument.h"
#include "reports/pdf/PdfPageFrame.h"
#include "reports/pdf/PdfPagePlan.h"
#include "reports/pdf/PdfRecordPage.h"
#include "reports/pdf/PdfSummaryPage.h"
#include "reports/pdf/PdfTablePages.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>

#include <span>

Q_LOGGING_CATEGORY(lcPdfReport, "corvane.reports.pdf")

namespace {

// What the compliance mode adds to a data report: its signatures and its audit entries,
// oldest first.
struct ComplianceEntries
{
    QList<DeviceLabel> signatures;
    // What the report shows otherwise than the reading they were made on.
    QStringList signedOn;
    QList<UserLog> auditEntries;
};

// Outside compliance mode this succeeds with empty lists, so exportPDF() needs no case of its own
// and simply plans with counts of 0. When either read from the store fails the whole fetch fails,
// so that a report is not written with entries silently left out.
StoreFetch<ComplianceEntries> fetchComplianceEntries(const Device &device, const DeviceDataRecordList &list)
{
    ComplianceEntries entries;
    if (!ComplianceMode::isOn())
        return StoreFetch<ComplianceEntries>::found(entries);

    auto signatures = DataSetEntries::signatureRows(device);
    if (!signatures)
        return StoreFetch<ComplianceEntries>::failed(signatures);
    // The notes must be made before the next statement moves the shown rows out of
    // signatures.value, which they are made from.
    entries.signedOn = DataSetEntries::signedOnNotes(signatures.value, device, &list);
    entries.signatures = std::move(signatures.value.shown);
    auto audit = DataSetEntries::auditEntriesOf(device);
    if (!audit)
        return StoreFetch<ComplianceEntries>::failed(audit);
    entries.auditEntries = std::move(audit.value);
    return StoreFetch<ComplianceEntries>::found(std::move(entries));
}

QString creatorText()
{
    return QStringLiteral("%1 v%2").arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
}

} // namespace

// Both flags are copies taken once; a change of the interface language afterwards reaches this
// writer only through the setters.
PDFCreator::PDFCreator()
    : m_languageZh(LocalizedStringManager::sharedInstance()->languageZh())
    , m_languageType(LocalizedStringManager::sharedInstance()->type())
{
}

// A language type not listed falls to the ordinary layout, so another language with long texts has
// to be added here.
bool PDFCreator::spanishPortugueseLayout() const
{
    switch (m_languageType) {
    case LocalizedStringManager::TypeSpanish:
    case LocalizedStringManager::TypeSpanishLatinAmerica:
    case LocalizedStringManager::TypePortugueseBrazil:
    case LocalizedStringManager::TypePortuguesePortugal:
        return true;
    default:
        return false;
    }
}

// Answers false so that an export can record the reason, log it and leave in a single return
// statement.
bool PDFCreator::fail(const QString &reason)
{
    m_error = reason;
    qCWarning(lcPdfReport).noquote() << reason;
    return false;
}

bool PDFCreator::exportPDF(const QString &destination, bool isCaculate, const Device &device, const QString &imgPath,
                           const DeviceDataRecordList &list)
{
    m_error.clear();
    // Refused before the store is read and before a page is begun.
    if (!device.config || !device.statistics)
        return fail(localizedString(QStringLiteral("数据缺少参数或统计信息")));

    const StoreFetch<ComplianceEntries> compliance = fetchComplianceEntries(device, list);
    if (!compliance)
        return fail(localizedString(QStringLiteral("读取签名和审计记录失败")) + QStringLiteral(": ") + compliance.error);
    const PdfPagePlan plan = PdfPagePlan::forCounts(list.size(), compliance.value.signatures.size(),
                                                    compliance.value.auditEntries.size());

    PdfPageContext context;
    context.languageZh = m_languageZh;
    context.spanishPortugueseLayout = spanishPortugueseLayout();
    context.fileName = m_fileName.isEmpty() ? QFileInfo(destination).fileName() : m_fileName;
    context.creationTime = QDateTime::currentDateTime();
    context.totalPages = plan.total();

    PdfDocument document;
    document.beginPage();
    PdfSummaryPage::draw(document.canvas(), context, {device, list, isCaculate, imgPath});
    document.endPage();

    const PdfRecordPage recordPage(device);
    const std::span<const DeviceDataRecord> records(list.constData(), size_t(list.size()));
    for (qsizetype p = 0; p < plan.recordPages; ++p) {
        const qsizetype first = p * PdfPagePlan::kRecordsPerPage;
        // The last page takes what remains: if a page held 50 records, 120 records would give 50,
        // 50 and 20. The subspan needs `first` to lie within the list, so the plan must not count
        // more record pages than the list fills. The span points into the list's own storage and
        // copies no records.
        const qsizetype count = std::min(PdfPagePlan::kRecordsPerPage, list.size() - first);
        recordPage.draw(document, context, int(plan.firstRecordPage() + p), records.subspan(size_t(first), size_t(count)));
    }
    // The page numbers come from the plan, not from counting the pages drawn, so the order of
    // these calls and the order in the plan have to change together.
    PdfTablePages::drawSignaturePages(document, context, int(plan.firstSignaturePage()), compliance.value.signatures,
                                      compliance.value.signedOn);
    PdfTablePages::drawAuditPages(document, context, int(plan.firstAuditPage()), compliance.value.auditEntries);

    PdfProtection protection;
    protection.userPassword = PdfProtection::userPasswordFor(device.config.get());
    protection.creator = creatorText();
    if (!document.finish(protection, destination))
        return fail(document.errorString());
    return true;
}

bool PDFCreator::exportPDFLogWithDevice(const Device *device, const QString &destination, const QDateTime &date,
                                        const QList<UserLog> &list)
{
    m_error.clear();
    if (list.isEmpty())
        return fail(localizedString(QStringLiteral("没有审计记录")));

    PdfPageContext context;
    context.languageZh = m_languageZh;
    context.spanishPortugueseLayout = spanishPortugueseLayout();
    context.fileName = m_fileName.isEmpty() ? QFileInfo(destination).fileName() : m_fileName;
    context.creationTime = date;
    // There is no summary page here: the entries start on page 1 and their pages alone make up the
    // total.
    context.totalPages = PdfPagePlan::pagesFor(list.size(), PdfPagePlan::kEntriesPerPage);

    PdfDocument document;
    PdfTablePages::drawAuditPages(document, context, 1, list);

    PdfProtection protection;
    // A null device and a device without settings both arrive here as a null pointer.
    protection.userPassword = PdfProtection::userPasswordFor(device ? device->config.get() : nullptr);
    if (!document.finish(protection, destination))
        return fail(document.errorString());
    return true;
}

QString PDFCreator::formatTime(qint64 seconds)
{
    // 93784 seconds are 1 day and a rest of 7384, which gives "1D 2H 3M 4S". The days are not
    // capped or folded into larger units.
    const qint64 days = seconds / 86400;
    const qint64 rest = seconds % 86400;
    return QStringLiteral("%1D %2H %3M %4S").arg(days).arg(rest / 3600).arg(rest % 3600 / 60).arg(rest % 60);
}

QString PDFCreator::formatterDate(const QDateTime &date)
{
    // The time of day in `date` is dropped. The C locale keeps the digits and the form the same
    // whatever language the interface uses.
    return QLocale::c().toString(date.date(), QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
}

QString PDFCreator::formatDelay(qint64 seconds)
{
    // The number always arrives as a present value, so the canvas's rule for an absent duration
    // does not come into play.
    return PdfCanvas::formatDelay(seconds);
}
