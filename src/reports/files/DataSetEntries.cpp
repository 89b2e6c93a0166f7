#include "reports/files/DataSetEntries.h"

#include "devices/Device.h"
#include "foundation/Constants.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/model/DeviceLabelModel.h"
#include "foundation/store/LocalStore.h"
#include "foundation/store/SignatureBinding.h"
#include "foundation/store/StoreSchema.h"
#include "reports/files/ReadingFingerprint.h"

#include <QDateTime>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <algorithm>
#include <future>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcDataSetEntries, "corvane.files.entries")

namespace {

// Entries stored between two progress reports: often enough for a progress bar, seldom
// enough to cost nothing. The cancel flag is looked at before every entry.
constexpr qsizetype kImportBatch = 1000;

// A condition on an attribute that may be absent: an absent value matches only absent ones.
QVariant textValue(const QString &text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

// Data files give times in whole seconds, the store keeps milliseconds: a file's time
// stands for the whole second it names. None for an absent time, which matches only
// absent ones.
std::optional<qint64> wholeSecond(const std::optional<QDateTime> &time)
{
    if (!time || !time->isValid())
        return std::nullopt;
    const qint64 ms = time->toMSecsSinceEpoch();
    return (ms - ((ms % 1000) + 1000) % 1000) / 1000;
}

// A condition on a number that may be absent: an absent value matches only absent ones.
QVariant optionalValue(const std::optional<qint16> &value)
{
    return value ? QVariant(qint64(*value)) : QVariant();
}

// A condition on the whole second a file's time names (none: an absent time).
void sameSecond(StoreQuery &query, const std::optional<QDateTime> &time)
{
    const std::optional<qint64> second = wholeSecond(time);
    if (!second) {
        query.where(QStringLiteral("createTime"), QVariant());
        return;
    }
    query.where(QStringLiteral("createTime"), StoreQuery::Op::GreaterOrEqual, *second * 1000)
        .where(QStringLiteral("createTime"), StoreQuery::Op::Less, (*second + 1) * 1000);
}

size_t hashText(const std::optional<QString> &text, size_t seed)
{
    return text ? ::qHash(*text, seed) : ::qHash(quint8(0x5a), seed);
}

// The group an entry is looked up in: its data set or session, absent apart from empty.
using GroupKey = std::pair<bool, QString>;

GroupKey groupKey(const QString &text)
{
    return {text.isNull(), text};
}

// A text as an entry is compared by: none for an absent one, which matches only absent ones.
std::optional<QString> present(const QString &text)
{
    return text.isNull() ? std::nullopt : std::optional<QString>(text);
}

// The keys below work out their hash once, when made: a key is looked up and then stored,
// an audit entry's key twice looked up (also in its own form), and a set of a hundred
// thousand keys of one group compares keys on every probe, each comparison beginning with
// the texts every key of the group shares. Keys are told apart by their hashes first.
size_t hashSecond(const std::optional<qint64> &second, size_t seed)
{
    return qHashMulti(seed, second.has_value(), second.value_or(0));
}

// What makes a stored signature the same as a file's.
struct SignatureKey
{
    std::optional<QString> logid;
    std::optional<QString> username;
    std::optional<QString> label;
    std::optional<qint64> second;
    size_t hash = 0;

    explicit SignatureKey(const DeviceLabel &s)
        : logid(present(s.logid))
        , username(present(s.username))
        , label(present(s.label))
        , second(wholeSecond(s.createTime))
        , hash(hashSecond(second, hashText(label, hashText(username, hashText(logid, 0)))))
    {
    }
    static const SignatureKey &ownForm(const SignatureKey &key) { return key; }
    bool operator==(const SignatureKey &other) const
    {
        return hash == other.hash && second == other.second && username == other.username && label == other.label
               && logid == other.logid;
    }
};

size_t qHash(const SignatureKey &key, size_t seed = 0)
{
    return key.hash ^ seed;
}

// What makes a stored audit entry the same as a file's. An entry taken over from a file is
// that file's data set's (`fromFileOf`); one this installation wrote is the same as a file's
// whatever data set the file names.
struct AuditKey
{
    std::optional<QString> loginid;
    std::optional<QString> username;
    std::optional<qint16> opttype;
    std::optional<QString> detail;
    std::optional<qint64> second;
    std::optional<QString> fromFileOf;
    size_t entryHash = 0; // of all but fromFileOf
    size_t hash = 0;

    explicit AuditKey(const UserLog &e)
        : loginid(present(e.loginid))
        , username(present(e.username))
        , opttype(e.opttype)
        , detail(present(e.detail))
        , second(wholeSecond(e.createTime))
        , fromFileOf(e.imported.value_or(false) ? std::optional<QString>(e.logid) : std::nullopt)
        , entryHash(qHashMulti(hashSecond(second, hashText(detail, hashText(username, hashText(loginid, 0)))),
                               opttype.has_value(), opttype.value_or(0)))
        , hash(hashText(fromFileOf, entryHash))
    {
    }
    // The same entry as this installation would have written it.
    static AuditKey ownForm(const AuditKey &key)
    {
        AuditKey own = key;
        own.fromFileOf.reset();
        own.hash = hashText(own.fromFileOf, own.entryHash);
        return own;
    }
    bool operator==(const AuditKey &other) const
    {
        return hash == other.hash && second == other.second && opttype == other.opttype && username == other.username
               && detail == other.detail && loginid == other.loginid && fromFileOf == other.fromFileOf;
    }
};

size_t qHash(const AuditKey &key, size_t seed = 0)
{
    return key.hash ^ seed;
}

// The whole seconds a group of a file's entries covers, and whether one has no time.
struct SecondsSpan
{
    std::optional<qint64> first;
    std::optional<qint64> last;
    bool untimed = false;

    void add(const std::optional<qint64> &second)
    {
        if (!second) {
            untimed = true;
            return;
        }
        first = first ? std::min(*first, *second) : *second;
        last = last ? std::max(*last, *second) : *second;
    }
};

// Groups whose stored entries one statement fetches: each is one look-up of the group's
// index within its seconds, and a statement per group cost more in binding and stepping
// through Qt than the look-up itself (100,000 one-entry sessions took seconds).
constexpr qsizetype kGroupsPerFetch = 100;

// The entries of one kind (signatures by data set, audit entries by session) that the store
// already holds, looked up per group within the seconds the file's entries of that group
// cover, many groups to a statement, and the file's own as they are stored.
template<class Entry, class Key>
class KnownEntries
{
public:
    // `group` is the attribute the entries are grouped by (indexed with createTime).
    KnownEntries(const QString &group, std::function<GroupKey(const Entry &)> groupOf,
                 const QList<Entry> &entries)
        : m_group(group)
        , m_groupOf(std::move(groupOf))
    {
        for (const Entry &entry : entries)
            m_spans[m_groupOf(entry)].add(wholeSecond(entry.createTime));
        // Each of the file's entries may join the known as it is stored: the set is grown
        // once, not rehashed again and again on the store's thread.
        m_known.reserve(entries.size());
    }

    // Fetches what the store holds for the groups of entries[from, to) not fetched yet; the
    // context is failed when the store cannot be read.
    void fetchGroupsOf(StoreContext &ctx, const QList<Entry> &entries, qsizetype from, qsizetype to)
    {
        QList<GroupKey> wanted;
        for (qsizetype i = from; i < std::min(to, entries.size()); ++i) {
            const GroupKey group = m_groupOf(entries.at(i));
            if (!m_fetched.contains(group)) {
                m_fetched.insert(group);
                wanted.append(group);
            }
        }
        for (qsizetype first = 0; first < wanted.size() && !ctx.failed(); first += kGroupsPerFetch) {
            QList<StoreQuery> alternatives;
            for (qsizetype i = first; i < std::min(first + kGroupsPerFetch, wanted.size()); ++i) {
                const SecondsSpan span = m_spans.value(wanted.at(i));
                const QVariant groupValue = textValue(wanted.at(i).second);
                if (span.first) {
                    StoreQuery timed;
                    timed.where(m_group, groupValue)
                        .where(QStringLiteral("createTime"), StoreQuery::Op::GreaterOrEqual, *span.first * 1000)
                        .where(QStringLiteral("createTime"), StoreQuery::Op::Less, (*span.last + 1) * 1000);
                    alternatives.append(timed);
                }
                if (span.untimed) {
                    StoreQuery untimed;
                    untimed.where(m_group, groupValue).where(QStringLiteral("createTime"), QVariant());
                    alternatives.append(untimed);
                }
            }
            for (const Entry &row : ctx.findAll<Entry>(StoreQuery().whereAny(alternatives)))
                m_known.insert(Key(row));
        }
    }

    // Whether the store holds `entry` already (in its own form or as this installation would
    // have written it), its group fetched before; if not, `store` stores it, and what it
    // stored is remembered. The entry's key is made once for both.
    template<class Store>
    bool heldOrStored(const Entry &entry, Store &&store)
    {
        Key key(entry);
        if (m_known.contains(key))
            return true;
        if (const Key &own = Key::ownForm(key); !(own == key) && m_known.contains(own))
            return true;
        if (store())
            m_known.insert(std::move(key));
        return false;
    }

private:
    QString m_group;
    std::function<GroupKey(const Entry &)> m_groupOf;
    QHash<GroupKey, SecondsSpan> m_spans;
    QSet<GroupKey> m_fetched;
    QSet<Key> m_known;
};

// Two signatures a file lists that are one: texts compare as they show (an absent name is
// an empty one), times at the whole second.
struct SignatureTwin
{
    QString username;
    QString name;
    QString label;
    std::optional<qint64> second;

    bool operator==(const SignatureTwin &other) const
    {
        return username == other.username && name == other.name && label == other.label && second == other.second;
    }
};

size_t qHash(const SignatureTwin &twin, size_t seed = 0)
{
    // Absent and empty texts are equal, so they hash alike.
    for (const QString *text : {&twin.username, &twin.name, &twin.label})
        seed = text->isEmpty() ? ::qHash(0, seed) : ::qHash(*text, seed);
    return qHashMulti(seed, twin.second.has_value(), twin.second.value_or(0));
}

// A reading stored here from a logger: its signatures are made here, by the signing
// dialog, and by nothing a file says.
bool isLocalReading(StoreContext &ctx, const QString &logid)
{
    if (logid.isEmpty())
        return false;
    StoreQuery query;
    query.where(QStringLiteral("logid"), logid).where(QStringLiteral("data"), StoreQuery::Op::NotEqual, QVariant());
    return ctx.count<DeviceLog>(query) > 0;
}

bool cancelled(const DataSetEntries::ImportControl &control)
{
    return control.cancel && control.cancel->load();
}

// What a signature is ordered and told from its twins by: its whole second (a file gives
// whole seconds; none when it has no time) and a hash of its signer, full name, meaning and
// second, worked out once each.
struct TwinKey
{
    std::optional<qint64> second;
    qsizetype index;
    size_t hash;
};

TwinKey twinKey(const DeviceLabel &s, qsizetype index)
{
    const std::optional<qint64> second =
        s.createTime && s.createTime->isValid() ? std::optional<qint64>(s.createTime->toSecsSinceEpoch()) : std::nullopt;
    size_t hash = 0;
    for (const QString *text : {&s.username, &s.name, &s.label})
        // Absent and empty texts are equal, so they hash alike.
        hash = text->isEmpty() ? ::qHash(0, hash) : ::qHash(*text, hash);
    return {second, index, qHashMulti(hash, second.has_value(), second.value_or(0))};
}

// Each signature once (twins by signer, full name, meaning and second), oldest first; one
// without a time comes last. `order` holds the key of each signature, by its index.
QList<DeviceLabel> onceOldestFirst(QList<DeviceLabel> signatures, std::vector<TwinKey> order)
{
    // A time that is absent sorts after every time.
    const auto earlier = [](const TwinKey &a, const TwinKey &b) {
        return a.second && (!b.second || *a.second < *b.second);
    };
    // A list carried from an import is in order already: it is only checked, and its
    // signatures are kept where they are, the twins left out, with no second list made.
    const bool inOrder = std::is_sorted(order.cbegin(), order.cend(), earlier);
    if (!inOrder)
        std::stable_sort(order.begin(), order.end(), earlier);
    QList<DeviceLabel> sorted;
    if (!inOrder)
        sorted.reserve(signatures.size());
    const QList<DeviceLabel> &once = inOrder ? signatures : sorted;
    // One look-up each in an open table of the signatures kept so far, by the hashes worked
    // out beforehand: no text is copied into a key, nothing is allocated per signature, and
    // texts are compared only where the hashes agree.
    std::vector<const TwinKey *> keptKeys;
    keptKeys.reserve(order.size());
    size_t tableSize = 16;
    while (tableSize < order.size() * 2)
        tableSize *= 2;
    const size_t mask = tableSize - 1;
    std::vector<qsizetype> table(tableSize, -1);
    qsizetype kept = 0;
    for (const TwinKey &key : std::as_const(order)) {
        DeviceLabel &signature = signatures[key.index];
        size_t slot = key.hash & mask;
        bool twin = false;
        for (; table[slot] >= 0; slot = (slot + 1) & mask) {
            const TwinKey &earlierKey = *keptKeys[size_t(table[slot])];
            if (earlierKey.hash != key.hash || earlierKey.second != key.second)
                continue;
            const DeviceLabel &other = once.at(table[slot]);
            if (other.username == signature.username && other.name == signature.name && other.label == signature.label) {
                twin = true;
                break;
            }
        }
        if (twin)
            continue;
        table[slot] = kept;
        keptKeys.push_back(&key);
        // Each index comes once: the signature is taken, not copied. In order, it moves
        // down over the twins left out before it (index >= kept).
        if (!inOrder)
            sorted.append(std::move(signature));
        else if (key.index != kept)
            signatures[kept] = std::move(signature);
        ++kept;
    }
    if (inOrder)
        signatures.resize(kept);
    return inOrder ? std::move(signatures) : std::move(sorted);
}

QList<DeviceLabel> onceOldestFirst(QList<DeviceLabel> signatures)
{
    std::vector<TwinKey> order;
    order.reserve(size_t(signatures.size()));
    for (qsizetype i = 0; i < signatures.size(); ++i)
        order.push_back(twinKey(signatures.at(i), i));
    return onceOldestFirst(std::move(signatures), std::move(order));
}

// Candidates the search for an earlier import reads at a time: each page is a read of its
// own, so other work on the store goes on between pages, and a cancel is seen between them.
// A page's candidates are asked about each other entry together, one look-up of the group's
// index each within one statement.
constexpr int kSearchPage = 1000;
// Groups asked about in one statement: SQLite's parser takes time that grows with the square
// of a statement's parameters, and a page's statements are prepared anew in each read.
constexpr qsizetype kAskedAtOnce = 100;

// The group (data set or session) an earlier import of a file stored `entries` under, when
// the file names none: one that holds every entry, found among the groups that hold the
// first timed entry as taken over from a file, the earliest stored first. The groups holding
// that entry are read a page at a time in saving order, each page reading on after the last
// row of the one before (an offset would read every earlier page again); the page's groups
// are asked at once whether they hold the next distinct entry (by group and second, through
// the group's index), those that do about the one after, until none is left or one holds
// them all. The work grows with the groups holding the first entry and with what they hold
// of the others, never with their product; a page that no group survives costs one look-up
// per group. `sameFields` is the condition on an entry's fields but its group and time;
// `groupIndex` the store's index by group and time. None without a timed entry to find it by.
template<class Entry, class Key>
DataSetEntries::EarlierImport earlierGroupOf(const QList<Entry> &entries, const QString &groupAttribute,
                                             const QString &groupIndex, const std::atomic<bool> *cancel,
                                             const std::function<StoreQuery(const Entry &)> &sameFields)
{
    DataSetEntries::EarlierImport outcome;
    const auto timed = std::find_if(entries.cbegin(), entries.cend(),
                                    [](const Entry &e) { return wholeSecond(e.createTime).has_value(); });
    if (timed == entries.cend())
        return outcome;
    const auto cancelled = [cancel, &outcome] {
        if (!cancel || !cancel->load())
            return false;
        outcome.ok = false;
        outcome.cancelled = true;
        return true;
    };
    // The other entries, each once, asked only when a group holds the first: twins in the
    // file ask the store nothing more.
    std::optional<QList<StoreQuery>> others;
    const auto otherEntries = [&]() -> const QList<StoreQuery> & {
        if (!others) {
            others.emplace();
            QSet<Key> asked{Key(*timed)};
            for (const Entry &entry : entries) {
                if (asked.contains(Key(entry)))
                    continue;
                asked.insert(Key(entry));
                StoreQuery query = sameFields(entry);
                sameSecond(query, entry.createTime);
                others->append(query.throughIndex(groupIndex));
            }
        }
        return *others;
    };
    StoreQuery candidates = sameFields(*timed);
    candidates.where(QStringLiteral("imported"), true);
    sameSecond(candidates, timed->createTime);
    QSet<QString> seen;
    std::optional<qint64> lastRow;
    for (;;) {
        if (cancelled())
            return outcome;
        bool lastPage = false;
        const StoreResult read = LocalStore::shared().read([&](StoreContext &ctx) {
            StoreQuery page = candidates;
            if (lastRow)
                page.afterRow(*lastRow);
            const QList<std::pair<qint64, QString>> found =
                ctx.attributeOf<Entry, QString>(groupAttribute, page.limit(kSearchPage));
            lastPage = found.size() < kSearchPage;
            if (!found.isEmpty())
                lastRow = found.constLast().first;
            // The page's new groups in saving order, and those still holding everything.
            QStringList order;
            for (const auto &[row, candidate] : found) {
                if (candidate.isEmpty() || seen.contains(candidate))
                    continue;
                seen.insert(candidate);
                order.append(candidate);
            }
            if (order.isEmpty())
                return;
            QSet<QString> holding(order.cbegin(), order.cend());
            for (const StoreQuery &other : otherEntries()) {
                if (holding.isEmpty() || cancelled())
                    return;
                const QStringList asking(holding.cbegin(), holding.cend());
                QSet<QString> held;
                for (qsizetype first = 0; first < asking.size(); first += kAskedAtOnce) {
                    QVariantList asked;
                    for (const QString &candidate : asking.mid(first, kAskedAtOnce))
                        asked.append(candidate);
                    for (const auto &[row, candidate] : ctx.attributeOf<Entry, QString>(
                             groupAttribute, StoreQuery(other).whereIn(groupAttribute, asked)))
                        held.insert(candidate);
                    if (ctx.failed())
                        return;
                }
                holding.intersect(held);
            }
            for (const QString &candidate : std::as_const(order)) {
                if (holding.contains(candidate)) {
                    outcome.value = candidate;
                    return;
                }
            }
        });
        if (outcome.cancelled)
            return outcome;
        if (!read) {
            static_cast<StoreResult &>(outcome) = read;
            return outcome;
        }
        if (outcome.value || lastPage)
            return outcome;
    }
}

} // namespace

namespace DataSetEntries {

QList<DeviceLabel> ownSignaturesOnce(QList<DeviceLabel> signatures, const QString &logid)
{
    signatures.removeIf([&logid](const DeviceLabel &s) { return !s.logid.isEmpty() && s.logid != logid; });
    return onceOldestFirst(std::move(signatures));
}

namespace {

// carriedSignatures() of the signatures `labels` a data set under `ownId` carries.
QList<DeviceLabel> carriedOf(const QList<std::shared_ptr<DeviceLabelModel>> &labels, const QString &ownId)
{
    // A data set without an id (an ACVN archive whose signatures name no one data set): no
    // signature it carries can be told to be another data set's, so all of them are its own.
    // One with an id: its own are those naming it or no data set (ownSignaturesOnce()), each
    // naming it as the store would hold it. Taken so in one pass, not sifted and renamed after.
    QList<DeviceLabel> carried;
    carried.reserve(labels.size());
    std::vector<TwinKey> order;
    order.reserve(size_t(labels.size()));
    for (const std::shared_ptr<DeviceLabelModel> &model : labels) {
        if (!model)
            continue;
        if (!ownId.isEmpty() && !model->logid.isEmpty() && model->logid != ownId)
            continue;
        DeviceLabel signature;
        signature.logid = ownId.isEmpty() ? model->logid : ownId;
        signature.label = model->label;
        signature.username = model->username;
        signature.name = model->name;
        signature.createTime = model->createTime;
        signature.imported = true;
        // Keyed while its texts are at hand, not in a second pass over tens of thousands.
        order.push_back(twinKey(signature, carried.size()));
        carried.append(std::move(signature));
    }
    return onceOldestFirst(std::move(carried), std::move(order));
}

// From this many signatures on, a file's reading lists what it carries on a thread of its own
// while the store reads the rows under its id, and a view lists them off its own thread.
constexpr qsizetype kListedAlongsideFrom = 2000;

} // namespace

QList<DeviceLabel> carriedSignatures(const Device &device)
{
    if (!device.deviceLabel)
        return {};
    return carriedOf(*device.deviceLabel, device.logid.value_or(QString()));
}

std::optional<FileSignatures> fileSignatures(const Device &device)
{
    if (!device.logid || device.logid->isEmpty() || device.signatureBinding.isEmpty())
        return std::nullopt;
    return FileSignatures{*device.logid, device.signatureBinding,
                          device.deviceLabel.value_or(QList<std::shared_ptr<DeviceLabelModel>>())};
}

bool listsManySignatures(const FileSignatures &file)
{
    return file.carried.size() >= kListedAlongsideFrom;
}

StoreFetch<SignatureRows> signatureRows(const FileSignatures &file)
{
    // A file's reading (bound to the file) lists what the file carries whatever the store
    // holds: a long list of them is made on a thread of its own while the store reads the
    // rows under its id, rather than one after the other. The caller waits for both; the
    // list is made from the caller's copy of what the file carries, whatever becomes of the
    // reading meanwhile.
    std::future<QList<DeviceLabel>> carried;
    if (listsManySignatures(file))
        carried = std::async(std::launch::async, [&file] { return carriedOf(file.carried, file.logid); });
    QList<DeviceLabel> stored;
    const StoreResult read = LocalStore::shared().read([&](StoreContext &ctx) {
        // Of the rows under its id only those bound to anything else are read (to be shown
        // apart), not the tens of thousands an import of it stored. Asked as three ranges of
        // the index by id and digest (below the file's digest, above it, none), each
        // alternative naming the id, so that SQLite seeks them rather than visiting every row
        // under the id; SQLite orders a blob after every other kind of value, so the ranges
        // hold all that is not it.
        const auto underId = [&file] { return StoreQuery().where(QStringLiteral("logid"), file.logid); };
        StoreQuery query;
        query.whereAny({underId().where(QStringLiteral("digest"), StoreQuery::Op::Less, file.binding),
                        underId().where(QStringLiteral("digest"), StoreQuery::Op::Greater, file.binding),
                        underId().where(QStringLiteral("digest"), QVariant())});
        query.throughIndex(StoreSchema::signatureDigestIndex());
        query.orderBy(QStringLiteral("createTime"), true);
        stored = ctx.findAll<DeviceLabel>(query);
    });
    SignatureRows rows;
    // Waited for before anything is returned: the thread reads the caller's copy.
    rows.shown = carried.valid() ? carried.get() : carriedOf(file.carried, file.logid);
    if (!read)
        return StoreFetch<SignatureRows>::failed(read);
    // Rows under its id bound to anything else are not its.
    for (DeviceLabel &row : stored) {
        if (!SignatureBinding::isKeptApart(row.digest) && row.digest != file.binding)
            rows.notItsOwn.append(std::move(row));
    }
    return StoreFetch<SignatureRows>::found(std::move(rows));
}

StoreFetch<SignatureRows> signatureRows(const Device &device)
{
    if (const std::optional<FileSignatures> file = fileSignatures(device))
        return signatureRows(*file);
    SignatureRows rows;
    const QString logid = device.logid.value_or(QString());
    if (logid.isEmpty()) {
        rows.shown = carriedSignatures(device);
        return StoreFetch<SignatureRows>::found(std::move(rows));
    }
    QList<DeviceLabel> stored;
    SignatureBinding::StoredReading reading;
    const StoreResult read = LocalStore::shared().read([&](StoreContext &ctx) {
        StoreQuery query;
        query.where(QStringLiteral("logid"), logid);
        query.orderBy(QStringLiteral("createTime"), true);
        stored = ctx.findAll<DeviceLabel>(query);
        if (!ctx.failed() && !stored.isEmpty())
            reading = SignatureBinding::storedReading(ctx, logid);
    });
    if (!read)
        return StoreFetch<SignatureRows>::failed(read);
    stored.removeIf([](const DeviceLabel &row) { return SignatureBinding::isKeptApart(row.digest); });

    if (!reading.recorded) {
        // A reading from a file without a binding of its own: what the file carries. No row
        // under its id is its.
        rows.shown = carriedSignatures(device);
        rows.notItsOwn = std::move(stored);
        return StoreFetch<SignatureRows>::found(std::move(rows));
    }

    // The reading stored under its id: its signatures are bound to its digest and its id. An
    // earlier build's row pending under its id is bound to it now, once, as the store keeps
    // it (whatever copy of it is shown).
    const StoreFetch<QByteArray> kept = storedReadingDigest(logid);
    if (!kept)
        return StoreFetch<SignatureRows>::failed(kept);
    const QByteArray binding = SignatureBinding::ofReading(kept.value, logid);
    QList<qint64> pending;
    for (DeviceLabel &row : stored) {
        if (SignatureBinding::isPendingFor(row.digest, logid) && row.rowId && !binding.isEmpty()) {
            pending.append(*row.rowId);
            row.digest = binding;
        }
    }
    if (!pending.isEmpty()) {
        const StoreResult saved = LocalStore::shared().saveAndWait(
            [&](StoreContext &ctx) { return SignatureBinding::bindRows(ctx, pending, binding); });
        if (!saved)
            qCWarning(lcDataSetEntries).noquote() << "the earlier signatures of data set" << logid
                                                  << "could not be bound to it:" << saved.error;
    }
    // The copy shown is the stored reading, or a view of it: its limits changed on screen,
    // its statistics recomputed for a range. A view lists the reading's signatures, and says
    // what it shows otherwise; anything else under the id is no view of it.
    bool itsReading = !binding.isEmpty();
    if (itsReading && ReadingFingerprint::signedDigest(device) != kept.value) {
        const StoreFetch<std::shared_ptr<Device>> reading = storedReading(logid);
        if (!reading)
            return StoreFetch<SignatureRows>::failed(reading);
        itsReading = reading.value
                     && ReadingFingerprint::recordingDigest(*reading.value) == ReadingFingerprint::recordingDigest(device);
        rows.limitsNotSigned = itsReading
                               && ReadingFingerprint::limitsDigest(*reading.value) != ReadingFingerprint::limitsDigest(device);
    }
    QSet<SignatureTwin> madeHere;
    for (const DeviceLabel &row : std::as_const(stored)) {
        if (!itsReading || row.digest != binding) {
            rows.notItsOwn.append(row);
            continue;
        }
        if (!row.imported.value_or(false))
            madeHere.insert(SignatureTwin{row.username, row.name, row.label, wholeSecond(row.createTime)});
        rows.shown.append(row);
    }
    // A signature made here that came back in a file an earlier build took over is listed once.
    rows.shown.removeIf([&madeHere](const DeviceLabel &row) {
        return row.imported.value_or(false)
               && madeHere.contains(SignatureTwin{row.username, row.name, row.label, wholeSecond(row.createTime)});
    });
    if (rows.shown.isEmpty())
        rows.limitsNotSigned = false;
    return StoreFetch<SignatureRows>::found(std::move(rows));
}

StoreFetch<std::shared_ptr<Device>> storedReading(const QString &logid)
{
    QByteArray archive;
    const StoreResult read = LocalStore::shared().read([&](StoreContext &ctx) {
        StoreQuery recorded = StoreQuery::byAttribute(QStringLiteral("logid"), logid);
        recorded.where(QStringLiteral("data"), StoreQuery::Op::NotEqual, QVariant());
        if (const std::optional<DeviceLog> log = ctx.findFirst<DeviceLog>(recorded))
            archive = log->data;
    });
    if (!read)
        return StoreFetch<std::shared_ptr<Device>>::failed(read);
    if (archive.isEmpty())
        return StoreFetch<std::shared_ptr<Device>>::found(nullptr);
    QString why;
    std::shared_ptr<Device> reading = Device::unarchive(archive, &why);
    if (!reading)
        qCWarning(lcDataSetEntries).noquote() << "stored data set" << logid << "does not unarchive:" << why;
    return StoreFetch<std::shared_ptr<Device>>::found(std::move(reading));
}

QStringList signedOnNotes(const SignatureRows &rows, const Device &device, const DeviceDataRecordList *exported)
{
    QStringList notes;
    if (rows.shown.isEmpty())
        return notes;
    if (rows.limitsNotSigned)
        notes << localizedString(QStringLiteral("显示的阈值不是签名时的阈值"));
    const DeviceDataRecordList &whole = device.RecordList;
    if (exported && exported->size() != whole.size() && !whole.isEmpty()) {
        const auto timeText = [](const std::optional<QDateTime> &time) {
            return time && time->isValid() ? format(*time) : QString();
        };
        notes << localizedFormat(QStringLiteral("签名针对整份数据:从%1$@至%2$@,共%3$@条记录"),
                                 {timeText(whole.constFirst().date), timeText(whole.constLast().date),
                                  qint64(whole.size())});
    }
    return notes;
}

StoreFetch<QList<DeviceLabel>> signaturesExported(const Device &device, const DeviceDataRecordList *exported)
{
    StoreFetch<SignatureRows> rows = signatureRows(device);
    if (!rows)
        return StoreFetch<QList<DeviceLabel>>::failed(rows);
    const QStringList notes = signedOnNotes(rows.value, device, exported);
    QList<DeviceLabel> shown = std::move(rows.value.shown);
    if (!notes.isEmpty()) {
        // A file keeps no place for a note beside a signature but its meaning: the meaning
        // says what the file shows otherwise than what was signed.
        for (DeviceLabel &signature : shown)
            signature.label = signature.label + QStringLiteral(" (") + notes.join(QStringLiteral("; ")) + u')';
    }
    return StoreFetch<QList<DeviceLabel>>::found(std::move(shown));
}

StoreFetch<QByteArray> storedReadingDigest(const QString &logid)
{
    SignatureBinding::StoredReading reading;
    QByteArray archive;
    const StoreResult read = LocalStore::shared().read([&](StoreContext &ctx) {
        reading = SignatureBinding::storedReading(ctx, logid);
        if (ctx.failed() || !reading.recorded || !reading.digest.isEmpty())
            return;
        StoreQuery recorded = StoreQuery::byAttribute(QStringLiteral("logid"), logid);
        recorded.where(QStringLiteral("data"), StoreQuery::Op::NotEqual, QVariant());
        if (const std::optional<DeviceLog> log = ctx.findFirst<DeviceLog>(recorded))
            archive = log->data;
    });
    if (!read)
        return StoreFetch<QByteArray>::failed(read);
    if (!reading.recorded || !reading.digest.isEmpty())
        return StoreFetch<QByteArray>::found(reading.digest);
    QString why;
    const std::shared_ptr<Device> stored = Device::unarchive(archive, &why);
    if (!stored) {
        // Nothing is bound to a reading that cannot be read.
        qCWarning(lcDataSetEntries).noquote() << "stored data set" << logid << "does not unarchive:" << why;
        return StoreFetch<QByteArray>::found(QByteArray());
    }
    const QByteArray digest = ReadingFingerprint::signedDigest(*stored);
    const StoreResult kept = LocalStore::shared().saveAndWait(
        [&](StoreContext &ctx) { return SignatureBinding::keepDigest(ctx, logid, digest); });
    if (!kept)
        return StoreFetch<QByteArray>::failed(kept);
    return StoreFetch<QByteArray>::found(digest);
}

StoreFetch<QList<DeviceLabel>> signaturesShown(const Device &device)
{
    StoreFetch<SignatureRows> rows = signatureRows(device);
    if (!rows)
        return StoreFetch<QList<DeviceLabel>>::failed(rows);
    return StoreFetch<QList<DeviceLabel>>::found(std::move(rows.value.shown));
}

StoreFetch<QList<UserLog>> auditEntriesOf(const Device &device)
{
    // A reading of this run has no run of its own yet: it lists this run's entries.
    const QString loginid = device.loginid && !device.loginid->isEmpty() ? *device.loginid
                                                                          : Constants::getInstance()->loginid();
    StoreFetch<QList<UserLog>> entries = LocalStore::shared().findAll<UserLog>(
        QStringLiteral("loginid"), loginid, QStringLiteral("createTime"), true);
    if (entries) {
        const QString logid = device.logid.value_or(QString());
        entries.value.removeIf([&logid](const UserLog &entry) {
            return entry.imported.value_or(false) && !entry.logid.isEmpty() && entry.logid != logid;
        });
    }
    return entries;
}

EarlierImport earlierImportOf(const QList<DeviceLabel> &signatures, const std::atomic<bool> *cancel)
{
    return earlierGroupOf<DeviceLabel, SignatureKey>(
        signatures, QStringLiteral("logid"), QStringLiteral("DeviceLabel_logid"), cancel,
        [](const DeviceLabel &s) {
            StoreQuery query;
            query.where(QStringLiteral("username"), textValue(s.username))
                .where(QStringLiteral("label"), textValue(s.label));
            return query;
        });
}

EarlierImport earlierSessionOf(const QList<UserLog> &entries, const std::atomic<bool> *cancel)
{
    return earlierGroupOf<UserLog, AuditKey>(
        entries, QStringLiteral("loginid"), QStringLiteral("UserLog_loginid"), cancel,
        [](const UserLog &e) {
            StoreQuery query;
            query.where(QStringLiteral("logid"), textValue(e.logid))
                .where(QStringLiteral("username"), textValue(e.username))
                .where(QStringLiteral("opttype"), optionalValue(e.opttype))
                .where(QStringLiteral("detail"), textValue(e.detail));
            return query;
        });
}

StoreFetch<QList<UserLog>> runAuditEntries()
{
    StoreFetch<QList<UserLog>> fetch = LocalStore::shared().findAll<UserLog>(
        QStringLiteral("loginid"), Constants::getInstance()->loginid(), QStringLiteral("createTime"), false);
    if (fetch)
        fetch.value.removeIf([](const UserLog &entry) { return entry.imported.value_or(false); });
    return fetch;
}

ImportStored storeImported(QList<DeviceLabel> signatures, QList<UserLog> auditEntries, const ImportControl &control)
{
    ImportStored outcome;
    const qint64 total = signatures.size() + auditEntries.size();
    if (cancelled(control)) {
        outcome.ok = false;
        outcome.cancelled = true;
        return outcome;
    }
    if (total == 0)
        return outcome;
    // Each time is read several times over (compared, then stored); a time in local time costs
    // the C library's zone look-up at every reading, a file system call among it. The same
    // instants in UTC cost nothing to read.
    for (DeviceLabel &signature : signatures) {
        if (signature.createTime && signature.createTime->isValid())
            signature.createTime = signature.createTime->toUTC();
    }
    for (UserLog &entry : auditEntries) {
        if (entry.createTime && entry.createTime->isValid())
            entry.createTime = entry.createTime->toUTC();
    }
    bool sawCancel = false;
    qint64 done = 0;
    // Before each batch, and once more before the commit: a cancel seen there rolls back
    // everything this import stored.
    const auto mayGoOn = [&]() {
        if (cancelled(control)) {
            sawCancel = true;
            return false;
        }
        if (done < total && done % kImportBatch == 0 && control.progress)
            control.progress(done, total);
        return true;
    };
    const StoreResult stored = LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
        // Twins within the file are stored once as well: each stored entry joins the known.
        KnownEntries<DeviceLabel, SignatureKey> knownSignatures(
            QStringLiteral("logid"), [](const DeviceLabel &s) { return groupKey(s.logid); }, signatures);
        QHash<QString, bool> localReadings;
        for (qsizetype i = 0; i < signatures.size(); ++i) {
            if (!mayGoOn())
                return false;
            if (i % kImportBatch == 0)
                knownSignatures.fetchGroupsOf(ctx, signatures, i, i + kImportBatch);
            ++done;
            DeviceLabel &signature = signatures[i];
            signature.imported = true;
            auto local = localReadings.constFind(signature.logid);
            if (local == localReadings.cend())
                local = localReadings.insert(signature.logid, isLocalReading(ctx, signature.logid));
            if (ctx.failed())
                return false;
            if (*local)
                continue;
            knownSignatures.heldOrStored(signature, [&] { return ctx.save(signature); });
        }
        KnownEntries<UserLog, AuditKey> knownEntries(
            QStringLiteral("loginid"), [](const UserLog &e) { return groupKey(e.loginid); }, auditEntries);
        for (qsizetype i = 0; i < auditEntries.size(); ++i) {
            if (!mayGoOn())
                return false;
            if (i % kImportBatch == 0)
                knownEntries.fetchGroupsOf(ctx, auditEntries, i, i + kImportBatch);
            if (ctx.failed())
                return false;
            ++done;
            UserLog &entry = auditEntries[i];
            entry.imported = true;
            knownEntries.heldOrStored(entry, [&] { return ctx.save(entry); });
        }
        return !ctx.failed() && mayGoOn();
    });
    if (sawCancel) {
        outcome.ok = false;
        outcome.cancelled = true;
        return outcome;
    }
    static_cast<StoreResult &>(outcome) = stored;
    if (stored && control.progress)
        control.progress(total, total);
    return outcome;
}

} // namespace DataSetEntries
