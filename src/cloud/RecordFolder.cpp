#include "cloud/RecordFolder.h"

#include "foundation/PlainText.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace RecordFolder {

QString safeComponent(const QString &name, const QString &fallback)
{
    // Controls and the characters that steer display (a right-to-left override shows
    // "\u202Egpj.exe" as "exe.jpg") are named by their code, as everywhere the name is shown.
    QString safe = PlainText::shown(name);
    for (QChar &c : safe) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            c = QLatin1Char('_');
    }
    safe = safe.trimmed();
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        return fallback;
    // A name starting with a dot is hidden from the user who saved it, and ".." pieces look
    // like a way up even where they are none.
    for (qsizetype i = 0; i < safe.size(); ++i) {
        const bool beforeDot = i + 1 < safe.size() && safe.at(i + 1) == QLatin1Char('.');
        if (safe.at(i) == QLatin1Char('.') && (i == 0 || beforeDot))
            safe[i] = QLatin1Char('_');
    }
    // Long names are cut to what file systems take (255 bytes), between whole characters.
    return PlainText::cutToUtf8(safe, 200);
}

QString pathFor(const QString &name)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).filePath(QStringLiteral("Corvane/pdf/") + safeComponent(name));
}

bool canBeMade(const QString &path)
{
    QFileInfo info(QDir::cleanPath(QDir(path).absolutePath()));
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            return false;
        info = QFileInfo(parent);
    }
    if (!info.isDir())
        return false;
    return info.absoluteFilePath() == QDir::cleanPath(QDir(path).absolutePath()) || info.isWritable();
}

} // namespace RecordFolder
