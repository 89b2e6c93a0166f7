/*
 * Loads a property-list file and copies it into plain Qt values. readPropertyList() parses the
 * bytes into the library's node tree, toVariant() walks that tree recursively, and the tree is
 * freed once the copy is complete. A file that cannot be opened or parsed gives nullopt and a log
 * line, while a node without a counterpart here becomes an invalid QVariant inside the result.
 */
#include "foundation/archive/PropertyListResource.h"

#include "foundation/i18n/CNumbers.h"

#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>
#include <QVariantList>
#include <QVariantMap>

#include <plist/plist.h>

#include <cstdlib>
#include <memory>

Q_LOGGING_CATEGORY(lcPlist, "corvane.plist")

namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
const QDateTime referenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

// Takes ownership of a string the library allocated. Null gives a null QString, and freeing null
// does nothing.
QString takeString(char *text)
{
    const QString s = text ? QString::fromUtf8(text) : QString();
    std::free(text);
    return s;
}

QVariant toVariant(plist_t node, int depth)
{
    // The root is depth 0, so depth 64 is still converted; anything deeper turns into an invalid
    // value without failing the read.
    if (!node || depth > 64)
        return {};
    switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            // A null key marks the end of the dictionary.
            if (!key)
                break;
            map.insert(takeString(key), toVariant(value, depth + 1));
        }
        std::free(it);
        return map;
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t n = plist_array_get_size(node);
        // Items still belong to the tree and are not freed here, unlike the strings and data
        // copied out below.
        for (uint32_t i = 0; i < n; ++i)
            list.append(toVariant(plist_array_get_item(node, i), depth + 1));
        return list;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        char *text = nullptr;
        plist_get_string_val(node, &text);
        return takeString(text);
    }
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return bool(b);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return qint64(v); // the library keeps negative integers in two's complement
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return v;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Microseconds are cut to whole milliseconds: 1 s and 500999 µs add 1000 + 500 = 1500 ms.
        return referenceDate.addMSecs(qint64(sec) * 1000 + usec / 1000);
    }
    case PLIST_DATA: {
        char *bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        // Copies the bytes, so the library's buffer can be freed right after.
        QByteArray data(bytes, qsizetype(length));
        std::free(bytes);
        return data;
    }
    default:
        return {};
    }
}

} // namespace

std::optional<QVariant> readPropertyList(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcPlist).noquote() << "cannot read" << path << ":" << file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    plist_t root = nullptr;
    const CNumbers points; // an XML list's <real>12.5</real> under any desktop
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    if (!root) {
        qCWarning(lcPlist).noquote() << path << "is not a property list";
        return std::nullopt;
    }
    // Frees the whole tree on return, after toVariant() has built a result that no longer refers
    // to it.
    std::unique_ptr<void, decltype(&plist_free)> owner(root, &plist_free);
    return toVariant(root, 0);
}
