/*
 * Returns each source text unchanged, through one shared instance that is never deleted.
 */
#include "foundation/LocalizedStringManager.h"

LocalizedStringManager *LocalizedStringManager::sharedInstance()
{
    static LocalizedStringManager *instance = new LocalizedStringManager;
    return instance;
}

QString LocalizedStringManager::localizedString(const QString &source) const
{
    return source;
}
