/*
 * Turns a database error into displayable text from the first of three sources that yields any.
 * The native code is matched against common SQLite causes, then the driver's own text is taken,
 * then a generic wording for an unknown error.
 */
#include "foundation/store/StoreErrorText.h"

#include "foundation/i18n/LocalizedStringManager.h"

#include <QSqlError>

namespace {

// SQLite's primary result codes (the low byte of an extended code).
enum SqliteResult {
    SqliteBusy = 5,
    SqliteLocked = 6,
    SqliteNoMemory = 7,
    SqliteReadOnly = 8,
    SqliteIoError = 10,
    SqliteCorrupt = 11,
    SqliteFull = 13,
    SqliteCannotOpen = 14,
    SqliteNotADatabase = 26,
};

// The program's words for the common causes; empty for the others.
QString storeWordsFor(int code)
{
    // Extended codes carry their detail above the low byte, so 266 (a failed read) masks to 10 and
    // gets the I/O wording.
    switch (code & 0xFF) {
    case SqliteBusy: return localizedString(QStringLiteral("数据库正被另一个程序使用"));
    case SqliteLocked: return localizedString(QStringLiteral("数据库表已被锁定"));
    case SqliteNoMemory: return localizedString(QStringLiteral("内存不足"));
    case SqliteReadOnly: return localizedString(QStringLiteral("数据库是只读的"));
    case SqliteIoError: return localizedString(QStringLiteral("读写数据库文件时出错"));
    case SqliteCorrupt: return localizedString(QStringLiteral("数据库文件已损坏"));
    case SqliteFull: return localizedString(QStringLiteral("磁盘已满，数据库无法写入"));
    case SqliteCannotOpen: return localizedString(QStringLiteral("无法打开数据库文件"));
    case SqliteNotADatabase: return localizedString(QStringLiteral("该文件不是数据库"));
    default: return {};
    }
}

} // namespace

QString storeErrorText(const QSqlError &error)
{
    bool numeric = false;
    // An empty or non-numeric code clears `numeric`, which skips the look-up.
    const int code = error.nativeErrorCode().toInt(&numeric);
    const QString words = numeric ? storeWordsFor(code) : QString();
    if (!words.isEmpty())
        return words;
    // Text of only whitespace counts as none.
    const QString text = error.text().trimmed();
    return text.isEmpty() ? localizedString(QStringLiteral("未知错误")) : text;
}
