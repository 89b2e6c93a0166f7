#pragma once

#include "foundation/archive/ArchiveValue.h"
#include "foundation/store/StoreEntities.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct ArchiveClass;
class ArchiveFields;
class ArchiveKeyTable;

// The archivable form of one electronic signature: a data set's signatures travel in its
// ACVN archive as the device's "label" list, so an imported data set still shows who signed
// it, with which meaning and when. Same fields, under the same names, as `DeviceLabel`.
// Strings that are null were absent.
class DeviceLabelModel
{
public:
    QString logid;
    QString label;
    QString username;
    QString name;
    std::optional<QDateTime> createTime;

    static DeviceLabelModel fromDeviceLabel(const DeviceLabel &signature);

    static const QString &archiveClassName();
    // The archive's keys; the values by position of this table are what an archive holds.
    static const ArchiveKeyTable &archiveKeyTable();
    void toArchiveFields(ArchiveFields *fields) const;
    static DeviceLabelModel fromArchiveFields(const ArchiveFields &fields);
    // The five fields under their own names, in the order above; absent ones as null.
    ArchiveObjectPtr toArchiveObject() const;
    // A missing or null key leaves its field absent.
    static DeviceLabelModel fromArchiveObject(const ArchiveObject &object);
    static ArchiveClass archiveClass();
    // Lets the unarchiver accept the class; safe to call any number of times.
    static void registerArchiveClass();
};
