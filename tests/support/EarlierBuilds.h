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

// What an earlier build showed of a recording (`<name>.shown`).
struct Shown
{
    QByteArray zone;
    QString historyStart;
    QString first;
    QString last;
    QString period;
    QStringList records;
};

inline std::optional<Shown> shownBeside(const QString &file)
{
    const QFileInfo info(file);
    QFile text(info.dir().filePath(info.completeBaseName() + QStringLiteral(".shown")));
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
        else
            return std::nullopt;
    }
    return shown;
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

// A recording's archive as the macOS program and builds before this one wrote it: without the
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
