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
    QRegularExpression finder;       // every secret's forms; invalid while there are none
};

Registry &registry()
{
    static Registry shared;
    return shared;
}

// Under the registry's lock. Longer secrets first, so that a secret inside another does not
// leave the rest of the longer one behind.
void rebuild(Registry &r)
{
    QStringList values = r.secrets.values();
    values.removeDuplicates();
    std::sort(values.begin(), values.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QStringList patterns;
    for (const QString &value : std::as_const(values)) {
        const QString pattern = SecretForms::patternFor(value);
        if (!pattern.isEmpty())
            patterns << pattern;
    }
    r.finder = patterns.isEmpty() ? QRegularExpression()
                                  : QRegularExpression(patterns.join(u'|'), QRegularExpression::UseUnicodePropertiesOption);
}

std::atomic<QtMessageHandler> g_previous{nullptr};
thread_local bool t_masking = false;

void maskingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A message raised while masking (a pattern Qt refuses) would come back here.
    if (t_masking)
        return;
    t_masking = true;
    const QString clean = LogSecrets::masked(message);
    t_masking = false;
    if (const QtMessageHandler previous = g_previous.load())
        previous(type, context, clean);
}

} // namespace

namespace LogSecrets {

void keep(const QString &holder, const QString &value)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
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
    QMutexLocker locker(&r.mutex);
    if (!r.finder.isValid() || r.finder.pattern().isEmpty() || text.isEmpty())
        return text;
    QString clean = text;
    clean.replace(r.finder, QStringLiteral("…"));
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
