/*
 * Manages the life of one workbook file, from a hidden temporary file to the finished one. The
 * constructor creates the temporary file and the library workbook, sheets and formats are then
 * added, and close() writes everything and renames the file into place. Failures on the way are
 * collected by noteError and decide in close() whether the rename happens. A book dropped without
 * close() leaves nothing behind.
 */
#include "reports/xlsx/XlsxBook.h"

#include "foundation/WriteFailure.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/i18n/SystemErrorText.h"
#include "reports/xlsx/SheetName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUuid>

#include <cerrno>
#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcXlsx, "corvane.xlsx")

namespace {

QString cannotWrite(const QString &path, const QString &reason)
{
    return WriteFailure::message(path, reason);
}

} // namespace

XlsxBook::XlsxBook(const QString &path, bool constantMemory)
    : m_path(path)
{
    const QFileInfo target(path);
    if (target.isDir()) {
        m_error = cannotWrite(path, localizedString(u"这是一个文件夹"_s));
        return;
    }
    // Beside the destination, so that the rename stays on one file system.
    // Short whatever the destination's name, so that every name the file system takes works.
    const QString part = target.dir().filePath(u".%1.part"_s.arg(QUuid::createUuid().toString(QUuid::Id128).left(12)));
    QFile probe(part);
    // NewOnly refuses a name that already exists. Creating the file now also brings out a missing
    // folder or permission before any sheet is built, with the system's reason at hand.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        m_error = cannotWrite(path, fileErrorText(probe));
        return;
    }
    probe.close();
    // Set only once the file has been created here, so discard() cannot delete a file that belongs
    // to someone else.
    m_partPath = part;

    const QByteArray file = QFile::encodeName(part);
    lxw_workbook_options options = {};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    m_workbook = workbook_new_opt(file.constData(), &options);
    if (!m_workbook) {
        m_error = cannotWrite(path, localizedString(u"内存不足"_s));
        discard();
    }
}

// Closing is also how the library frees a workbook, so one that was never closed is still written
// to the temporary file, which is then removed. After a successful close() both members are empty
// and nothing happens.
XlsxBook::~XlsxBook()
{
    if (m_workbook) {
        workbook_close(m_workbook);
        m_workbook = nullptr;
    }
    discard();
}

void XlsxBook::discard()
{
    if (!m_partPath.isEmpty())
        QFile::remove(m_partPath);
    m_partPath.clear();
}

lxw_worksheet *XlsxBook::addSheet(const QString &name)
{
    const QByteArray sheetName = SheetName::acceptable(name, m_sheetNames).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(m_workbook, sheetName.constData());
    if (!sheet)
        noteError(LXW_ERROR_PARAMETER_VALIDATION, "add a sheet");
    return sheet;
}

lxw_format *XlsxBook::addFormat(lxw_format_alignments horizontal, double fontSize, int fontColour)
{
    lxw_format *format = workbook_add_format(m_workbook);
    if (!format) {
        noteError(LXW_ERROR_MEMORY_MALLOC_FAILED, "add a format");
        return nullptr;
    }
    format_set_align(format, horizontal);
    // Horizontal and vertical alignment are separate settings in the library, so this call does
    // not undo the one before.
    format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
    if (fontColour >= 0)
        format_set_font_color(format, lxw_color_t(fontColour));
    format_set_font_size(format, fontSize);
    return format;
}

// Later failures are neither kept nor logged, since they often follow from the first.
void XlsxBook::noteError(lxw_error error, const char *what)
{
    if (error == LXW_NO_ERROR || m_firstError != LXW_NO_ERROR)
        return;
    m_firstError = error;
    qCWarning(lcXlsx) << "could not" << what << "in" << m_path << ":" << lxw_strerror(error);
}

bool XlsxBook::close()
{
    // Also the result of a second call, because the workbook is gone after the first.
    if (!m_workbook)
        return false;
    // Cleared so that an old error of some other call is not reported as the reason.
    errno = 0;
    const lxw_error closed = workbook_close(m_workbook);
    // The library names a failed write only as a zip or file error; the system's reason
    // (a full disk, a lost permission) is still in errno when it returns.
    const int systemError = errno;
    // The library frees the workbook even when closing fails, so the destructor must not close it
    // again.
    m_workbook = nullptr;
    const lxw_error failure = m_firstError != LXW_NO_ERROR ? m_firstError : closed;
    if (failure != LXW_NO_ERROR) {
        const bool writeFailed = failure == LXW_ERROR_ZIP_FILE_OPERATION || failure == LXW_ERROR_ZIP_FILE_ADD
                                 || failure == LXW_ERROR_ZIP_CLOSE || failure == LXW_ERROR_CREATING_XLSX_FILE
                                 || failure == LXW_ERROR_CREATING_TMPFILE;
        // errno counts only for failures of writing the file. An error noted earlier, such as a
        // rejected cell, gets the library's own text even if errno happens to be set.
        const QString reason = writeFailed && systemError != 0 ? systemErrorText(systemError)
                               : failure == LXW_ERROR_MEMORY_MALLOC_FAILED
                                   ? localizedString(u"内存不足"_s)
                                   : QString::fromUtf8(lxw_strerror(failure));
        m_error = cannotWrite(m_path, reason);
        discard();
        return false;
    }
    std::error_code renamed;
    // Replaces an existing file of that name in one step. If it fails, the older file stays and
    // the temporary one is removed.
    std::filesystem::rename(QFile::encodeName(m_partPath).toStdString(), QFile::encodeName(m_path).toStdString(), renamed);
    if (renamed) {
        m_error = cannotWrite(m_path, systemErrorText(renamed.value()));
        discard();
        return false;
    }
    m_partPath.clear();
    return true;
}
