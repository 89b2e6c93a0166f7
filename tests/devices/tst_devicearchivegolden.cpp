#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/model/DeviceLabelModel.h"
#include "foundation/model/UserLogModel.h"
#include "support/FieldDump.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTest>

#include <plist/plist.h>

#include <memory>

// A whole recording's keyed archive (an ACVN file) written by hand as an XML property list
// (tests/data/golden/device-archive.plist, and one without statistics). libplist turns it into the binary form the
// files use, so the fixture does not depend on our own archiver; the test unarchives it and
// compares every decoded field with device-archive.fields.
namespace {

// The XML form writes a reference as the dictionary {"CF$UID": n}; this libplist reads it as
// a dictionary, so it is turned into the reference it stands for.
plist_t referenceOf(plist_t node)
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

void resolveReferences(plist_t node)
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

QByteArray binaryOf(const QByteArray &xml, QString *error)
{
    plist_t root = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &root);
    if (!root) {
        *error = QStringLiteral("libplist cannot read the XML");
        return {};
    }
    resolveReferences(root);
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    plist_free(root);
    const QByteArray binary(bytes, qsizetype(length));
    free(bytes);
    return binary;
}

void addText(FieldDump::Fields &fields, const QString &name, const QString &value)
{
    if (!value.isNull())
        fields.append({name, FieldDump::text(value)});
}

FieldDump::Fields fieldsOf(const Device &device)
{
    FieldDump::Fields fields;
    fields.append({QStringLiteral("class"), device.className()});
    if (const auto name = device.deviceName())
        fields.append({QStringLiteral("deviceName"), FieldDump::text(*name)});
    if (device.version)
        fields.append({QStringLiteral("version"), FieldDump::integer(*device.version)});
    fields += FieldDump::prefixed(FieldDump::of(*device.config), QStringLiteral("config."));
    fields += FieldDump::prefixed(FieldDump::of(*device.statistics), QStringLiteral("statistics."));
    const auto records = [&](const char *key, const DeviceDataRecordList &list) {
        fields.append({QStringLiteral("%1.count").arg(QLatin1StringView(key)), FieldDump::integer(list.size())});
        for (qsizetype i = 0; i < list.size(); ++i)
            fields += FieldDump::of(list[i], QStringLiteral("%1[%2].").arg(QLatin1StringView(key)).arg(i));
    };
    records("RecordList", device.RecordList);
    records("TagRecordList", device.TagRecordList);

    const auto labels = device.deviceLabel.value_or(QList<std::shared_ptr<DeviceLabelModel>>());
    fields.append({QStringLiteral("label.count"), FieldDump::integer(labels.size())});
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const QString p = QStringLiteral("label[%1].").arg(i);
        addText(fields, p + QStringLiteral("logid"), labels[i]->logid);
        addText(fields, p + QStringLiteral("label"), labels[i]->label);
        addText(fields, p + QStringLiteral("username"), labels[i]->username);
        addText(fields, p + QStringLiteral("name"), labels[i]->name);
        if (labels[i]->createTime)
            fields.append({p + QStringLiteral("createTime"), FieldDump::date(*labels[i]->createTime)});
    }
    const auto entries = device.userLog.value_or(QList<std::shared_ptr<UserLogModel>>());
    fields.append({QStringLiteral("log.count"), FieldDump::integer(entries.size())});
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString p = QStringLiteral("log[%1].").arg(i);
        if (entries[i]->createTime)
            fields.append({p + QStringLiteral("createTime"), FieldDump::date(*entries[i]->createTime)});
        addText(fields, p + QStringLiteral("detail"), entries[i]->detail);
        addText(fields, p + QStringLiteral("opt"), entries[i]->opt);
        if (entries[i]->opttype)
            fields.append({p + QStringLiteral("opttype"), FieldDump::integer(*entries[i]->opttype)});
        if (entries[i]->type)
            fields.append({p + QStringLiteral("type"), FieldDump::integer(*entries[i]->type)});
        addText(fields, p + QStringLiteral("username"), entries[i]->username);
        addText(fields, p + QStringLiteral("logid"), entries[i]->logid);
        addText(fields, p + QStringLiteral("loginid"), entries[i]->loginid);
    }
    return fields;
}

} // namespace

class tst_DeviceArchiveGolden : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        FieldDump::showDatesInUtc(true);
    }

    void decodesEveryField_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("whole recording") << QStringLiteral("device-archive");
        // Settings and records only: the statistics are worked out from the records.
        QTest::newRow("no statistics") << QStringLiteral("device-archive-no-statistics");
    }

    void decodesEveryField()
    {
        QFETCH(QString, name);
        QFile file(TestSupport::testDataPath(QStringLiteral("data/golden/%1.plist").arg(name)));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
        QString error;
        const QByteArray binary = binaryOf(file.readAll(), &error);
        QVERIFY2(!binary.isEmpty(), qPrintable(error));

        const std::shared_ptr<Device> device = Device::unarchive(binary, &error);
        QVERIFY2(device, qPrintable(error));
        const std::optional<FieldDump::Fields> expected =
            FieldDump::load(TestSupport::testDataPath(QStringLiteral("data/golden/%1.fields").arg(name)), &error);
        QVERIFY2(expected, qPrintable(error));
        const QStringList differences = FieldDump::differences(*expected, fieldsOf(*device));
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));

        // A stored recording: not a connected logger, its statistics share its parameter set.
        QVERIFY(!device->isConnecting);
        QCOMPARE(device->statistics->config, device->config);
    }
};

QTEST_GUILESS_MAIN(tst_DeviceArchiveGolden)
#include "tst_devicearchivegolden.moc"
