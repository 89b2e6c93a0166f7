#include "foundation/logging/LogSecrets.h"

#include "foundation/logging/SecretForms.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <optional>

namespace {

// How one secret is found: by its pattern, or by its plain forms where the pattern is more
// than the expression engine takes.
struct Finder
{
    std::optional<QRegularExpression> pattern;
    QStringList plainForms;
};

struct Registry
{
    QMutex mutex;
    QSet<QString> secrets;
    // Longer secrets first, whichever way each is found, so that a secret inside another does
    // not leave the rest of the longer one behind.
    QList<Finder> finders;
};

Registry &registry()
{
    static Registry shared;
    return shared;
}

// Under the registry's lock.
void rebuild(Registry &r)
{
    QStringList values(r.secrets.cbegin(), r.secrets.cend());
    std::sort(values.begin(), values.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    r.finders.clear();
    for (const QString &value : std::as_const(values)) {
        const QString pattern = SecretForms::patternFor(value);
        if (pattern.isEmpty())
            continue;
        QRegularExpression finder(pattern);
        finder.optimize();
        if (finder.isValid())
            r.finders.append(Finder{finder, {}});
        else
            r.finders.append(Finder{std::nullopt, SecretForms::plainFormsOf(value)});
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

void keep(const QString &value)
{
    if (value.isEmpty())
        return;
    Registry &r = registry();
    const RegistryHold hold(r);
    // Asked again at every use of a stored token: known values cost a look-up, nothing more.
    if (r.secrets.contains(value))
        return;
    r.secrets.insert(value);
    rebuild(r);
}

QString masked(const QString &text)
{
    Registry &r = registry();
    const RegistryHold hold(r);
    QString clean = text;
    for (const Finder &finder : std::as_const(r.finders)) {
        if (finder.pattern)
            clean.replace(*finder.pattern, QStringLiteral("…"));
        for (const QString &form : finder.plainForms)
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
