#pragma once

#include "foundation/archive/KeyedArchiver.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <optional>

// The files earlier builds of this program wrote (tests/data/earlier-builds, README there)
// and what those builds showed of them.
namespace EarlierBuilds {

inline QString folder()
{
    return TestSupport::testDataPath(QStringLiteral("data/earlier-builds"));
}

// What an earlier build showed of a recording (`<name>.shown`), or what this one shows of
// it where it knowingly shows otherwise (`<name>.now`, with the reason under `why`).
struct Shown
{
    QByteArray zone;
    QString historyStart;
    QString first;
    QString last;
    QString period;
    QStringList records;
    QString why;
};

namespace detail {

inline std::optional<Shown> read(const QString &path)
{
    QFile text(path);
    if (!text.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    Shown shown;
    for (const QString &line : QString::fromUtf8(text.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const QString key = line.left(space);
        const QString value = line.mid(space + 1);
        if (key == QLatin1String("zone"))
            shown.zone = value.toUtf8();
        else if (key == QLatin1String("history-start"))
            shown.historyStart = value;
        else if (key == QLatin1String("first"))
            shown.first = value;
        else if (key == QLatin1String("last"))
            shown.last = value;
        else if (key == QLatin1String("period"))
            shown.period = value;
        else if (key == QLatin1String("record"))
            shown.records << value;
        else if (key == QLatin1String("why"))
            shown.why = value;
        else
            return std::nullopt;
    }
    return shown;
}

inline QString beside(const QString &file, const QString &suffix)
{
    const QFileInfo info(file);
    return info.dir().filePath(info.completeBaseName() + suffix);
}

} // namespace detail

// What the build that wrote `file` showed of it.
inline std::optional<Shown> shownBeside(const QString &file)
{
    return detail::read(detail::beside(file, QStringLiteral(".shown")));
}

// What this build is to show of `file`: what the build that wrote it showed, unless a
// `.now` says otherwise (with its reason).
inline std::optional<Shown> expectedOf(const QString &file)
{
    if (QFileInfo::exists(detail::beside(file, QStringLiteral(".now"))))
        return detail::read(detail::beside(file, QStringLiteral(".now")));
    return shownBeside(file);
}

// Every file with `suffix` that an earlier build wrote, as "<build>/<file name>".
inline QStringList filesEnding(const QString &suffix)
{
    QStringList files;
    const QDir root(folder());
    for (const QString &build : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        for (const QString &name : QDir(root.filePath(build)).entryList({QStringLiteral("*") + suffix}, QDir::Files, QDir::Name))
            files << build + QLatin1Char('/') + name;
    }
    return files;
}

// A recording's archive as other programs and builds before this one wrote it: without the
// keys that say which clock its times are on. Empty when `archive` does not read.
inline QByteArray withoutClockKeys(const QByteArray &archive)
{
    const std::optional<ArchiveValue> tree = KeyedUnarchiver::unarchive(archive);
    const ArchiveObjectPtr root = tree ? tree->object() : nullptr;
    if (!root)
        return {};
    const auto stripped = std::make_shared<ArchiveObject>(root->className(), root->classes());
    for (qsizetype i = 0; i < root->fields().size(); ++i) {
        const auto &[key, value] = root->fields().at(i);
        if (key != QLatin1String("corvaneClockOffset") && key != QLatin1String("corvaneLocalTime"))
            stripped->append(key, value, root->isInlineAt(i));
    }
    return KeyedArchiver::archivedData(ArchiveValue::fromObject(stripped));
}

} // namespace EarlierBuilds
