#include "support/SuiteMain.h"

#include <QFileInfo>

#include <map>
#include <string>

namespace {

// Built on first use: suites register from static initialisers of other translation units.
std::map<std::string, SuiteRegistry::Run> &suites()
{
    static std::map<std::string, SuiteRegistry::Run> all;
    return all;
}

} // namespace

namespace SuiteRegistry {

bool add(const char *file, Run run)
{
    const std::string name = QFileInfo(QString::fromLocal8Bit(file)).completeBaseName().toStdString();
    // Two suites of one name would make one of them unreachable: stop before any test runs.
    if (!suites().emplace(name, run).second)
        qFatal("two test suites are named %s", name.c_str());
    return true;
}

Run find(const char *name)
{
    const auto found = suites().find(name);
    return found == suites().end() ? nullptr : found->second;
}

QStringList names()
{
    QStringList list;
    for (const auto &[name, run] : suites())
        list << QString::fromStdString(name);
    return list;
}

} // namespace SuiteRegistry
