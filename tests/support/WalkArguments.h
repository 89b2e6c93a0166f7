#pragma once

#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <optional>

// The command line of the programs that walk the window and take its pictures:
// "<program> <folder> <suffix>", the folder the pictures go to and the end of their names.
struct WalkArguments
{
    QString folder;
    QString suffix;
};

// Nothing, after printing the usage, when the command line does not fit.
inline std::optional<WalkArguments> walkArguments(int argc, char **argv)
{
    if (argc != 3) {
        const QString program = QFileInfo(QString::fromLocal8Bit(argc > 0 ? argv[0] : "walk")).fileName();
        std::fprintf(stderr, "usage: %s <folder> <suffix>\n", qPrintable(program));
        return std::nullopt;
    }
    return WalkArguments{QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])};
}
