/*
 * Keeps one table of factories by name, from which pages get their tab view controllers.
 */
#include "frame/operator/CenterTabStoryboards.h"

#include "toolkit/QVTabViewController.h"

#include <QHash>

namespace {

QHash<QString, CenterTabStoryboards::Factory> &factories()
{
    static QHash<QString, CenterTabStoryboards::Factory> table;
    return table;
}

} // namespace

void CenterTabStoryboards::registerStoryboard(const QString &name, Factory factory)
{
    factories().insert(name, std::move(factory));
}

QVTabViewController *CenterTabStoryboards::instantiate(const QString &name)
{
    const auto found = factories().constFind(name);
    // An empty factory counts as not registered, because calling an empty std::function throws.
    if (found == factories().constEnd() || !*found)
        return nullptr;
    return (*found)();
}
