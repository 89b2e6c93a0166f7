#pragma once

#include <QString>

// Every user-visible text is a simplified-Chinese source text passed through
// localizedString() at display time.
class LocalizedStringManager
{
public:
    static LocalizedStringManager *sharedInstance();

    QString localizedString(const QString &source) const;

private:
    LocalizedStringManager() = default;
};

// The source text translated for the interface language in force.
inline QString localizedString(const QString &source)
{
    return LocalizedStringManager::sharedInstance()->localizedString(source);
}
