/*
 * Renders audit details so that the stored names inside them look as they do standing alone.
 * namesShownApart collects the names whose two renderings differ; shown takes such a list, finds
 * those names in a detail and renders the text between them as running text.
 */
#include "foundation/AuditDetails.h"

#include "foundation/PlainText.h"
#include "foundation/store/LocalStore.h"

#include <algorithm>

namespace AuditDetails {

QStringList namesShownApart()
{
    if (!LocalStore::shared().isOpen())
        return {};
    QStringList names;
    const StoreResult read = LocalStore::shared().read([&names](StoreContext &ctx) {
        for (const SystemUser &user : ctx.findAll<SystemUser>())
            names << user.username << user.name;
        for (const SignLabel &meaning : ctx.findAll<SignLabel>())
            names << meaning.label;
    });
    // A failed read may have filled part of the list, so it is dropped whole.
    if (!read)
        return {};
    QStringList apart;
    for (const QString &name : std::as_const(names)) {
        if (!name.isEmpty() && PlainText::shownName(name) != PlainText::shown(name) && !apart.contains(name))
            apart.append(name);
    }
    return apart;
}

QString shown(const QString &detail, const QStringList &names)
{
    if (names.isEmpty())
        return PlainText::shown(detail);
    // At one position a longer name must win over a shorter one that begins it.
    QStringList longestFirst = names;
    std::stable_sort(longestFirst.begin(), longestFirst.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QString out;
    qsizetype plainFrom = 0;
    qsizetype at = 0;
    while (at < detail.size()) {
        const auto name = std::find_if(longestFirst.cbegin(), longestFirst.cend(), [&](const QString &n) {
            // An empty name would match everywhere and never move the scan forward.
            return !n.isEmpty() && QStringView(detail).mid(at).startsWith(n);
        });
        if (name == longestFirst.cend()) {
            ++at;
            continue;
        }
        out += PlainText::shown(detail.mid(plainFrom, at - plainFrom)) + PlainText::shownName(*name);
        at += name->size();
        // Text after the name starts a new plain stretch.
        plainFrom = at;
    }
    return out + PlainText::shown(detail.mid(plainFrom));
}

} // namespace AuditDetails
