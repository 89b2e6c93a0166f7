#pragma once

#include <QString>

#include <functional>

class QVTabViewController;

// The tab sets that pages name instead of building their tabs in code: a page whose
// storyboardName() is "CFR" or "SystemSetting" gets the tab view controller registered
// under that name, made anew for each page. The areas register their sets at start-up.
namespace CenterTabStoryboards {

using Factory = std::function<QVTabViewController *()>;

// Registers (or replaces) the tab set of a name.
void registerStoryboard(const QString &name, Factory factory);
// A new tab view controller of the named set; null when no set has that name.
QVTabViewController *instantiate(const QString &name);

} // namespace CenterTabStoryboards
