#pragma once

#include "foundation/i18n/CNumbers.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <plist/plist.h>

#include <cstdlib>
#include <utility>

// Hand-written keyed archives kept as XML property lists (tests/data/golden): libplist turns
// them into the binary form the program reads, so a fixture never depends on our own writer.
namespace XmlArchive {

namespace detail {

// The XML form writes a reference as the dictionary {"CF$UID": n}; libplist reads that as a
// dictionary, so it is turned into the reference it stands for.
inline plist_t referenceOf(plist_t node)
{
    if (plist_get_node_type(node) != PLIST_DICT || plist_dict_get_size(node) != 1)
        return nullptr;
    plist_t uid = plist_dict_get_item(node, "CF$UID");
    if (!uid || plist_get_node_type(uid) != PLIST_UINT)
        return nullptr;
    uint64_t value = 0;
    plist_get_uint_val(uid, &value);
    return plist_new_uid(value);
}

inline void resolveReferences(plist_t node)
{
    if (plist_get_node_type(node) == PLIST_ARRAY) {
        for (uint32_t i = 0; i < plist_array_get_size(node); ++i) {
            plist_t item = plist_array_get_item(node, i);
            if (plist_t reference = referenceOf(item))
                plist_array_set_item(node, reference, i);
            else
                resolveReferences(item);
        }
    } else if (plist_get_node_type(node) == PLIST_DICT) {
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        QList<std::pair<QByteArray, plist_t>> replacements;
        for (;;) {
            char *key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            if (!item)
                break;
            if (plist_t reference = referenceOf(item))
                replacements.append({QByteArray(key), reference});
            else
                resolveReferences(item);
            free(key);
        }
        free(it);
        for (const auto &[key, reference] : replacements)
            plist_dict_set_item(node, key.constData(), reference);
    }
}

} // namespace detail

// The binary property list of an XML one; empty when libplist cannot read it.
inline QByteArray binaryOf(const QByteArray &xml)
{
    plist_t root = nullptr;
    const CNumbers points; // the fixtures' reals under any desktop
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &root);
    if (!root)
        return {};
    detail::resolveReferences(root);
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    plist_free(root);
    const QByteArray binary(bytes, qsizetype(length));
    free(bytes);
    return binary;
}

} // namespace XmlArchive
