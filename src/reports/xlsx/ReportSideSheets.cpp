/*
 * Reads the signatures and audit entries of one reading from the local store and writes them, with
 * the graph picture, as extra sheets of a workbook. StoredTrail::fetch fills the lists first, and
 * the caller then hands them to the sheet writers as arguments. Each writer adds its own sheet to
 * the book, so the order of the calls is the order of the sheets.
 */
#include "reports/xlsx/ReportSideSheets.h"

#include "devices/Device.h"
#include "foundation/Constants.h"
#include "foundation/AuditDetails.h"
#include "foundation/ImportedMark.h"
#include "foundation/PlainText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"
#include "reports/common/ReportValues.h"
#include "reports/files/DataSetEntries.h"
#include "reports/xlsx/XlsxSheet.h"

using namespace Qt::StringLiterals;

namespace {

QString storeFailure(const StoreResult &result)
{
    return ReportValues::fillPlaceholders(localizedString(u"无法读取本地数据库：%@"_s), {result.error});
}

} // namespace

// Clears all three lists first, so a second fetch never mixes two readings. When the audit entries
// fail after the signatures were read, the signature lists stay filled, so go by the return value
// and not by whether a list is empty.
bool StoredTrail::fetch(const Device &device, QString *error, const DeviceDataRecordList *exported)
{
    signatures.clear();
    signedOn.clear();
    auditEntries.clear();
    // A reading that was never saved has no data set to be signed.
    const auto found = DataSetEntries::signatureRows(device);
    if (!found) {
        if (error)
            *error = storeFailure(found);
        return false;
    }
    signatures = found.value.shown;
    signedOn = DataSetEntries::signedOnNotes(found.value, device, exported);
    // Entries of the run the reading came from; a live reading belongs to this run.
    const auto entries = DataSetEntries::auditEntriesOf(device);
    if (!entries) {
        if (error)
            *error = storeFailure(entries);
        return false;
    }
    auditEntries = entries.value;
    return true;
}

void writePictureSheet(XlsxBook &book, const QString &imgPath, bool protect)
{
    XlsxSheet sheet(book, book.addSheet(localizedString(u"曲线"_s)));
    if (protect)
        sheet.protect();
    sheet.insertPicture(imgPath);
}

void writeSignatureSheet(XlsxBook &book, const ReportFormats &f, const DisplayDates &dates,
                         const QList<DeviceLabel> &signatures, const QStringList &signedOn)
{
    // Returning before addSheet keeps an empty sheet out of the book. The notes in signedOn are
    // then left out as well.
    if (signatures.isEmpty())
        return;
    XlsxSheet s(book, book.addSheet(localizedString(u"签名信息"_s)));
    s.text(0, 0, localizedString(u"序号"_s), f.body);
    s.text(0, 1, localizedString(u"用户名"_s), f.body);
    s.text(0, 2, localizedString(u"真实姓名"_s), f.body);
    s.text(0, 3, localizedString(u"签注"_s), f.body);
    s.text(0, 4, localizedString(u"签名时间"_s), f.body);
    // Two signatures whose meanings look alike are never listed as made with one meaning.
    QStringList labels;
    for (const DeviceLabel &signature : signatures)
        labels.append(signature.label);
    const QStringList shownLabels = PlainText::shownNamesApart(labels);
    lxw_row_t row = 0;
    for (const DeviceLabel &signature : signatures) {
        // The row is still the zero-based index of the signature here, so shownLabels must hold
        // one label per signature in the same order. The first signature reads label 0, then lands
        // on row 1 with number 1, below the headings.
        const QString &label = shownLabels.at(qsizetype(row));
        ++row;
        s.number(row, 0, double(row), f.body);
        s.text(row, 1, ImportedMark::markedName(signature.username, signature.imported.value_or(false)), f.body);
        s.text(row, 2, PlainText::shownName(signature.name), f.body);
        s.text(row, 3, label, f.body);
        s.text(row, 4, dates.text(signature.createTime), f.body);
    }
    // Below the list, a row apart: what the workbook shows otherwise than what was signed.
    ++row;
    // With two signatures the list ends on row 2, row 3 stays blank and the first note goes on row
    // 4.
    for (const QString &note : signedOn)
        s.text(++row, 0, note, f.body);
}

void writeAuditSheet(XlsxBook &book, const ReportFormats &f, const DisplayDates &dates, const QList<UserLog> &entries,
                     bool protect)
{
    if (entries.isEmpty())
        return;
    XlsxSheet s(book, book.addSheet(localizedString(u"审计信息"_s)));
    if (protect)
        s.protect();
    s.setColumns(0, 4, 25);
    s.text(0, 0, localizedString(u"时间"_s), f.body);
    s.text(0, 1, localizedString(u"用户名"_s), f.body);
    s.text(0, 2, localizedString(u"操作"_s), f.body);
    s.text(0, 3, localizedString(u"详情"_s), f.body);
    const QList<LogOperation> &operations = Constants::getInstance()->userLogOpt();
    const QStringList names = AuditDetails::namesShownApart();
    lxw_row_t row = 0;
    for (const UserLog &entry : entries) {
        ++row;
        // The caption stays empty when the entry has no operation type or when no known operation
        // matches it. The row is written all the same, so no entry drops out of the audit list.
        QString caption;
        for (const LogOperation &operation : operations) {
            if (entry.opttype && operation.value == *entry.opttype) {
                caption = operation.name;
                break;
            }
        }
        s.text(row, 0, dates.text(entry.createTime), f.body);
        s.text(row, 1, PlainText::shownName(entry.username), f.body);
        s.text(row, 2, caption, f.body);
        // An entry without an imported flag counts as not imported.
        s.text(row, 3, ImportedMark::markedDetail(entry.detail, entry.imported.value_or(false), names), f.body);
    }
}
