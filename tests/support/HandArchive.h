/*
 * Builds a keyed archive by hand: callers append nodes to one object table, refer to them by the
 * index each append returns, and finally have the table wrapped in a header with a root reference
 * and serialized as a binary plist. The object owns the table and, through it, the nodes appended,
 * so a node must be neither freed nor added twice by the caller.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <plist/plist.h>

#include <initializer_list>

// Builds archives in the platform's form with libplist, independently of our writer.
class HandArchive
{
public:
    // Takes index 0, so the first node a caller adds gets 1. The table already exists here,
    // because member initializers run before the constructor's body.
    HandArchive() { add(plist_new_string("$null")); }
    ~HandArchive() { plist_free(m_objects); }
    HandArchive(const HandArchive &) = delete;
    HandArchive &operator=(const HandArchive &) = delete;

    int add(plist_t node)
    {
        plist_array_append_item(m_objects, node);
        return int(plist_array_get_size(m_objects)) - 1;
    }
    int addClass(const QStringList &chain)
    {
        plist_t dict = plist_new_dict();
        // The chain must not be empty. Its first name is repeated in the list: {"A", "B"} gives
        // $classname A and $classes [A, B].
        plist_dict_set_item(dict, "$classname", plist_new_string(chain.first().toUtf8().constData()));
        plist_t classes = plist_new_array();
        for (const QString &name : chain)
            plist_array_append_item(classes, plist_new_string(name.toUtf8().constData()));
        plist_dict_set_item(dict, "$classes", classes);
        return add(dict);
    }
    // An instance dictionary; the caller adds its keys.
    static plist_t instance(int classUid)
    {
        // The caller owns this node until it goes into the table through add().
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "$class", plist_new_uid(uint64_t(classUid)));
        return dict;
    }
    static plist_t uidArray(std::initializer_list<int> uids)
    {
        plist_t array = plist_new_array();
        for (int uid : uids)
            plist_array_append_item(array, plist_new_uid(uint64_t(uid)));
        return array;
    }
    // The node still belongs to the table: change it in place, but don't free it.
    plist_t entry(int uid) const { return plist_array_get_item(m_objects, uint32_t(uid)); }

    QByteArray bytes(int rootUid, const char *archiver = "NSKeyedArchiver") const
    {
        plist_t top = plist_new_dict();
        plist_dict_set_item(top, "$version", plist_new_uint(100000));
        plist_dict_set_item(top, "$archiver", plist_new_string(archiver));
        plist_t topDict = plist_new_dict();
        plist_dict_set_item(topDict, "root", plist_new_uid(uint64_t(rootUid)));
        plist_dict_set_item(top, "$top", topDict);
        // A copy, because freeing `top` below frees its whole tree and would take m_objects along.
        plist_dict_set_item(top, "$objects", plist_copy(m_objects));
        char *bin = nullptr;
        uint32_t length = 0;
        plist_to_bin(top, &bin, &length);
        const QByteArray result(bin, qsizetype(length));
        plist_to_bin_free(bin);
        plist_free(top);
        return result;
    }

private:
    plist_t m_objects = plist_new_array();
};
