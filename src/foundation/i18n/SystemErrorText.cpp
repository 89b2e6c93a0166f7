/*
 * Words system failures in the interface language from one fixed table that pairs errno values
 * with source texts. A number is looked up directly. A text is traced back by rebuilding the
 * system's wording of each row's errno and comparing, since it carries no number. A match hands
 * the row's source text to localizedString(); a cause outside the table keeps the system's
 * wording.
 */
#include "foundation/i18n/SystemErrorText.h"

#include "foundation/i18n/LocalizedStringManager.h"

#include <QFileDevice>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>

namespace {

struct SystemErrorWords
{
    int errnum;
    // Passed to localizedString() as the source text, so rewording it here needs the same change
    // in the translation tables.
    const char16_t *source;
};

// The causes a user of this program meets: files and folders on full, read-only or removed
// media, loggers' device nodes taken or unplugged, and the network.
constexpr std::array kSystemErrorWords{
    SystemErrorWords{EPERM, u"操作不被允许"},
    SystemErrorWords{ENOENT, u"文件或文件夹不存在"},
    SystemErrorWords{EINTR, u"操作被中断"},
    SystemErrorWords{EIO, u"输入/输出错误"},
    SystemErrorWords{ENXIO, u"设备或地址不存在"},
    SystemErrorWords{EBADF, u"文件描述符无效"},
    SystemErrorWords{EAGAIN, u"资源暂时不可用"},
    SystemErrorWords{ENOMEM, u"内存不足"},
    SystemErrorWords{EACCES, u"权限不足"},
    SystemErrorWords{EBUSY, u"设备或资源忙"},
    SystemErrorWords{EEXIST, u"文件已存在"},
    SystemErrorWords{EXDEV, u"不能跨文件系统移动"},
    SystemErrorWords{ENODEV, u"设备不存在"},
    SystemErrorWords{ENOTDIR, u"不是文件夹"},
    SystemErrorWords{EISDIR, u"是文件夹"},
    SystemErrorWords{EINVAL, u"参数无效"},
    SystemErrorWords{ENFILE, u"系统中打开的文件过多"},
    SystemErrorWords{EMFILE, u"打开的文件过多"},
    SystemErrorWords{ENOTTY, u"设备不支持该操作"},
    SystemErrorWords{EFBIG, u"文件过大"},
    SystemErrorWords{ENOSPC, u"设备上没有剩余空间"},
    SystemErrorWords{EROFS, u"只读文件系统"},
    SystemErrorWords{EPIPE, u"连接已断开"},
    SystemErrorWords{ENAMETOOLONG, u"文件名过长"},
    SystemErrorWords{ENOTEMPTY, u"文件夹不为空"},
    SystemErrorWords{ELOOP, u"符号链接层数过多"},
    SystemErrorWords{EPROTO, u"协议错误"},
    SystemErrorWords{EOPNOTSUPP, u"不支持该操作"},
    SystemErrorWords{ENETUNREACH, u"网络不可达"},
    SystemErrorWords{ECONNRESET, u"连接被对方重置"},
    SystemErrorWords{ETIMEDOUT, u"操作超时"},
    SystemErrorWords{ECONNREFUSED, u"连接被拒绝"},
    SystemErrorWords{EHOSTUNREACH, u"无法访问主机"},
    SystemErrorWords{ESTALE, u"文件句柄已失效"},
    SystemErrorWords{EDQUOT, u"超出磁盘配额"},
    SystemErrorWords{ECANCELED, u"操作已取消"},
};

const char16_t *const kUnknownError = u"未知错误";

// The first matching row wins; null tells the caller to fall back on the system's text.
const SystemErrorWords *systemWordsFor(int errnum)
{
    for (const SystemErrorWords &words : kSystemErrorWords) {
        if (words.errnum == errnum)
            return &words;
    }
    return nullptr;
}

// The C library's own English words, whatever the process locale: texts made in another
// locale than the one running now are still recognised by these.
QString englishSystemText(int errnum)
{
    // Made once, at the first call, and kept for the whole run. If newlocale() fails, the answer
    // is an empty string.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c ? QString::fromLocal8Bit(strerror_l(errnum, c)) : QString();
}

} // namespace

QString systemErrorText(int errnum)
{
    // 0 has no row, so it is answered before the look-up.
    if (errnum == 0)
        return localizedString(QString::fromUtf16(kUnknownError));
    if (const SystemErrorWords *words = systemWordsFor(errnum))
        return localizedString(QString::fromUtf16(words->source));
    return qt_error_string(errnum);
}

QString systemErrorText(const QString &systemText)
{
    const QString text = systemText.trimmed();
    // Without this exit, a blank text could equal the empty answer of englishSystemText() and come
    // out as the first row's words.
    if (text.isEmpty())
        return systemText;
    // The whole trimmed text must match: "No such file or directory" passes EPERM and stops at
    // ENOENT, while the same words after a file name match no row.
    for (const SystemErrorWords &words : kSystemErrorWords) {
        if (text == qt_error_string(words.errnum) || text == englishSystemText(words.errnum))
            return localizedString(QString::fromUtf16(words.source));
    }
    // Qt's words for a device that failed without saying why.
    if (text == QLatin1StringView("Unknown error"))
        return localizedString(QString::fromUtf16(kUnknownError));
    // Returned untrimmed, just as it came in.
    return systemText;
}

QString fileErrorText(const QFileDevice &file)
{
    // QFileDevice offers its own error enum but no errno, so the reason is recognised by its text.
    return systemErrorText(file.errorString());
}

QList<int> translatedSystemErrors()
{
    QList<int> codes;
    for (const SystemErrorWords &words : kSystemErrorWords)
        codes.append(words.errnum);
    return codes;
}
