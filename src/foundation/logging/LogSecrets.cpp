#include "foundation/logging/LogSecrets.h"

#include "foundation/logging/SecretForms.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <atomic>

namespace {

struct Registry
{
    QMutex mutex;
    QHash<QString, QString> secrets; // by holder
    // Each secret's forms, longer secrets first so that a secret inside another does not
    // leave the rest of the longer one behind; plain forms where the pattern is too large.
    QList<QRegularExpression> finders;
    QList<QStringList> plainForms;
};

Registry &registry()
{
    static Registry shared;
    return shared;
}

// Under the registry's lock.
void rebuild(Registry &r)
{
    QStringList values = r.secrets.values();
    values.removeDuplicates();
    std::sort(values.begin(), values.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    r.finders.clear();
    r.plainForms.clear();
    for (const QString &value : std::as_const(values)) {
        const QString pattern = SecretForms::patternFor(value);
        if (pattern.isEmpty())
            continue;
        QRegularExpression finder(pattern);
        finder.optimize();
        if (finder.isValid())
            r.finders << finder;
        else
            r.plainForms << SecretForms::plainFormsOf(value);
    }
}

std::atomic<QtMessageHandler> g_previous{nullptr};
// Set while this thread holds the registry: a message Qt raises then (a pattern it refuses,
// a match that fails) would come back to the handler and wait for the registry for ever.
thread_local bool t_inRegistry = false;

class RegistryHold
{
public:
    explicit RegistryHold(Registry &r)
        : m_locker(&r.mutex)
    {
        t_inRegistry = true;
    }
    ~RegistryHold() { t_inRegistry = false; }
    RegistryHold(const RegistryHold &) = delete;
    RegistryHold &operator=(const RegistryHold &) = delete;

private:
    QMutexLocker<QMutex> m_locker;
};

void maskingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (t_inRegistry)
        return;
    const QString clean = LogSecrets::masked(message);
    if (const QtMessageHandler previous = g_previous.load())
        previous(type, context, clean);
}

} // namespace

namespace LogSecrets {

void keep(const QString &holder, const QString &value)
{
    Registry &r = registry();
    const RegistryHold hold(r);
    if (value.isEmpty()) {
        if (r.secrets.remove(holder) > 0)
            rebuild(r);
        return;
    }
    if (r.secrets.value(holder) == value)
        return;
    r.secrets.insert(holder, value);
    rebuild(r);
}

void forget(const QString &holder)
{
    keep(holder, QString());
}

QString masked(const QString &text)
{
    Registry &r = registry();
    const RegistryHold hold(r);
    QString clean = text;
    for (const QRegularExpression &finder : std::as_const(r.finders))
        clean.replace(finder, QStringLiteral("…"));
    for (const QStringList &forms : std::as_const(r.plainForms)) {
        for (const QString &form : forms)
            clean.replace(form, QStringLiteral("…"));
    }
    return clean;
}

QtMessageHandler installMaskingHandler()
{
    const QtMessageHandler previous = qInstallMessageHandler(maskingHandler);
    // Installed twice, it must not hand messages to itself.
    if (previous != maskingHandler)
        g_previous.store(previous);
    return previous;
}

} // namespace LogSecrets
