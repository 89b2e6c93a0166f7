/*
 * Turns audit entries and signatures into archive objects and back, first directly through
 * toArchiveObject and fromArchiveObject, then through the bytes of the keyed archive. Two builders
 * supply fully filled models, and the tests compare what comes back with them, or remove or
 * replace one key first to see that the loss stays confined to that field. Both classes are
 * registered once before the first test, and the tests that go through bytes build on that.
 */
#include "foundation/archive/KeyedArchiver.h"
#include "foundation/model/DeviceLabelModel.h"
#include "foundation/model/UserLogModel.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Carries 589 ms, so a conversion that cut times down to whole seconds would fail the createTime
// comparisons.
const QDateTime signedAt(QDate(2025, 3, 14), QTime(9, 26, 53, 589));

// Fills all eight fields, the two ids included, so a field missing after a round trip was lost on
// the way and not unset from the start.
UserLogModel fullAuditCopy()
{
    UserLogModel m;
    m.createTime = signedAt;
    m.detail = QStringLiteral("用户 admin 登录");
    m.opt = QStringLiteral("opt");
    m.opttype = 7;
    // A present 0 must come back as 0; a decoder that took zero for absent would fail the
    // comparison of type.
    m.type = 0;
    m.username = QStringLiteral("admin");
    m.logid = QStringLiteral("LOG-1");
    m.loginid = QStringLiteral("RUN-1");
    return m;
}

DeviceLabelModel fullSignature()
{
    DeviceLabelModel m;
    m.logid = QStringLiteral("LOG-1");
    m.label = QStringLiteral("批准");
    m.username = QStringLiteral("qa");
    m.name = QStringLiteral("Quality Manager");
    m.createTime = signedAt;
    return m;
}

// Returns the keys in the order in which the object holds its fields. The comparisons with a
// QStringList therefore pin the order of the keys as well as their names.
QStringList keysOf(const ArchiveObject &object)
{
    QStringList keys;
    for (const auto &field : object.fields())
        keys.append(field.first);
    return keys;
}

} // namespace

class tst_ArchiveModels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        UserLogModel::registerArchiveClass();
        DeviceLabelModel::registerArchiveClass();
    }

    // The archive form has six keys for a model of eight fields: logid and loginid are left out
    // when encoding. They come back null, even though the original held LOG-1 and RUN-1.
    void auditCopyKeepsSixFieldsAndDropsRunIds()
    {
        const UserLogModel original = fullAuditCopy();
        const ArchiveObjectPtr object = original.toArchiveObject();
        QCOMPARE(object->className(), QStringLiteral("UserLogModel"));
        QCOMPARE(keysOf(*object), QStringList({"createTime", "detail", "opt", "opttype", "type", "username"}));

        const UserLogModel back = UserLogModel::fromArchiveObject(*object);
        QCOMPARE(back.createTime, original.createTime);
        QCOMPARE(back.detail, original.detail);
        QCOMPARE(back.opt, original.opt);
        QCOMPARE(back.opttype, original.opttype);
        QCOMPARE(back.type, original.type);
        QCOMPARE(back.username, original.username);
        QVERIFY(back.logid.isNull());
        QVERIFY(back.loginid.isNull());
    }

    // Copies each field except opt into a new object of the same class, which gives five keys
    // instead of six. Decoding has to accept the gap and leave opt null while detail still
    // arrives.
    void auditCopyWithoutOptDecodesOptAbsent()
    {
        const ArchiveObjectPtr object = fullAuditCopy().toArchiveObject();
        ArchiveObjectPtr stripped = ArchiveObject::create(QStringLiteral("UserLogModel"));
        for (const auto &[key, value] : object->fields()) {
            if (key != QLatin1String("opt"))
                stripped->set(key, value);
        }
        const UserLogModel back = UserLogModel::fromArchiveObject(*stripped);
        QVERIFY(back.opt.isNull());
        QCOMPARE(back.detail, fullAuditCopy().detail);
    }

    // The stored entry sets seven fields and leaves opt alone, so the model's opt has to stay
    // null. Here logid and loginid are filled, unlike after decoding from an archive.
    void auditCopyFromStoredEntryFillsAllEight()
    {
        UserLog entry;
        entry.username = QStringLiteral("admin");
        entry.opttype = 19;
        entry.type = 1;
        entry.detail = QStringLiteral("sign");
        entry.createTime = signedAt;
        entry.loginid = QStringLiteral("RUN");
        entry.logid = QStringLiteral("LOG");
        const UserLogModel m = UserLogModel::fromUserLog(entry);
        QCOMPARE(m.opttype, std::optional<qint64>(19));
        QCOMPARE(m.type, std::optional<qint64>(1));
        QCOMPARE(m.loginid, QStringLiteral("RUN"));
        QCOMPARE(m.logid, QStringLiteral("LOG"));
        QVERIFY(m.opt.isNull());
        // An absent value is archived as null, not as an empty text or a 0.
        QVERIFY(m.toArchiveObject()->value(QStringLiteral("opt"))->isNull());
    }

    void signatureRoundTrips()
    {
        const DeviceLabelModel original = fullSignature();
        const ArchiveObjectPtr object = original.toArchiveObject();
        QCOMPARE(object->className(), QStringLiteral("DeviceLabelModel"));
        QCOMPARE(keysOf(*object), QStringList({"logid", "label", "username", "name", "createTime"}));
        const DeviceLabelModel back = DeviceLabelModel::fromArchiveObject(*object);
        QCOMPARE(back.logid, original.logid);
        QCOMPARE(back.label, original.label);
        QCOMPARE(back.username, original.username);
        QCOMPARE(back.name, original.name);
        QCOMPARE(back.createTime, original.createTime);
    }

    void signatureWithoutNameKeepsTheRest()
    {
        const ArchiveObjectPtr full = fullSignature().toArchiveObject();
        ArchiveObjectPtr object = ArchiveObject::create(QStringLiteral("DeviceLabelModel"));
        for (const auto &[key, value] : full->fields()) {
            if (key != QLatin1String("name"))
                object->set(key, value);
        }
        const DeviceLabelModel back = DeviceLabelModel::fromArchiveObject(*object);
        QVERIFY(back.name.isEmpty());
        QCOMPARE(back.label, QStringLiteral("批准"));
        QCOMPARE(back.username, QStringLiteral("qa"));
        QCOMPARE(back.logid, QStringLiteral("LOG-1"));
        QCOMPARE(back.createTime, std::optional<QDateTime>(signedAt));
    }

    void signatureKeepsItsOwnCopyOfTexts()
    {
        QString meaning = QStringLiteral("审核");
        DeviceLabelModel m;
        m.label = meaning;
        // QString shares its data between copies until one of them is changed; append detaches
        // this one, so the label keeps the two characters it was given.
        meaning.append(QStringLiteral("!"));
        QCOMPARE(m.label, QStringLiteral("审核"));
    }

    // Through the binary keyed archive, as the models travel inside a logger's archive.
    void modelsSurviveTheKeyedArchive()
    {
        // The third item is a model with nothing set; it checks that absent values pass through
        // the bytes without turning into 0 or empty text.
        const ArchiveValue root = ArchiveValue::fromArray(
            {ArchiveValue::fromObject(fullAuditCopy().toArchiveObject()),
             ArchiveValue::fromObject(fullSignature().toArchiveObject()),
             ArchiveValue::fromObject(UserLogModel().toArchiveObject())});
        QString error;
        const QByteArray bytes = KeyedArchiver::archivedData(root, &error);
        QVERIFY2(!bytes.isEmpty(), qPrintable(error));
        const std::optional<ArchiveValue> decoded = KeyedUnarchiver::unarchive(bytes, &error);
        QVERIFY2(decoded, qPrintable(error));
        const ArchiveValue::Array *items = decoded->array();
        QVERIFY(items && items->size() == 3);

        const ArchiveObjectPtr auditObject = items->at(0).object();
        QVERIFY(auditObject);
        QCOMPARE(auditObject->classes(), QStringList({"UserLogModel", "NSObject"}));
        const UserLogModel audit = UserLogModel::fromArchiveObject(*auditObject);
        QCOMPARE(audit.createTime, fullAuditCopy().createTime);
        QCOMPARE(audit.detail, fullAuditCopy().detail);
        QCOMPARE(audit.opttype, std::optional<qint64>(7));
        QCOMPARE(audit.type, std::optional<qint64>(0));
        QVERIFY(audit.logid.isNull());

        const DeviceLabelModel signature = DeviceLabelModel::fromArchiveObject(*items->at(1).object());
        QCOMPARE(signature.name, QStringLiteral("Quality Manager"));
        QCOMPARE(signature.createTime, std::optional<QDateTime>(signedAt));

        const UserLogModel empty = UserLogModel::fromArchiveObject(*items->at(2).object());
        QVERIFY(!empty.createTime && !empty.opttype && empty.detail.isNull());
    }

    // A value of the wrong kind under one key costs that field only, and is logged.
    void unarchiverLeavesAWrongKindOut_data()
    {
        QTest::addColumn<ArchiveObjectPtr>("forged");
        QTest::addColumn<QString>("key");
        ArchiveObjectPtr signature = fullSignature().toArchiveObject();
        signature->set(QStringLiteral("label"), ArchiveValue::fromInteger(5));
        QTest::newRow("signature text as a number") << signature << "label";
        ArchiveObjectPtr audit = fullAuditCopy().toArchiveObject();
        // The text reads 7, the very value the integer had. It is still the wrong kind, and
        // decoding does not convert it to a number.
        audit->set(QStringLiteral("opttype"), ArchiveValue::fromString(QStringLiteral("7")));
        QTest::newRow("audit number as a text") << audit << "opttype";
        ArchiveObjectPtr dated = fullAuditCopy().toArchiveObject();
        dated->set(QStringLiteral("createTime"), ArchiveValue::fromArray({ArchiveValue::fromInteger(1)}));
        QTest::newRow("audit date as a list") << dated << "createTime";
    }

    void unarchiverLeavesAWrongKindOut()
    {
        QFETCH(ArchiveObjectPtr, forged);
        QFETCH(QString, key);
        const QByteArray bytes = KeyedArchiver::archivedData(ArchiveValue::fromObject(forged));
        QVERIFY(!bytes.isEmpty());
        // Has to be set up before unarchive, since the warning comes out during that call. In the
        // first row the pattern asks for DeviceLabelModel and the key "label", and Qt Test fails
        // the test if no such message arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^%1 holds \\w+ under the key \"%2\"")
                                                                  .arg(forged->className(), key)));
        QString error;
        const auto decoded = KeyedUnarchiver::unarchive(bytes, &error);
        QVERIFY2(decoded, qPrintable(error));
        const ArchiveObjectPtr object = decoded->object();
        QVERIFY(!object->contains(key));
        // One field fewer than in the forged object: a signature goes from 5 to 4, an audit copy
        // from 6 to 5.
        QCOMPARE(object->fields().size(), forged->fields().size() - 1);
        if (forged->className() == DeviceLabelModel::archiveClassName()) {
            const DeviceLabelModel signature = DeviceLabelModel::fromArchiveObject(*object);
            QVERIFY(signature.label.isNull());
            QCOMPARE(signature.name, fullSignature().name);
        } else {
            const UserLogModel audit = UserLogModel::fromArchiveObject(*object);
            QCOMPARE(audit.detail, fullAuditCopy().detail);
            // Compares two bools, so the line works in both directions: in the opttype row the
            // number must be absent, and in the createTime row it must be present. The next line
            // does the same for the date.
            QCOMPARE(key == QLatin1String("opttype"), !audit.opttype.has_value());
            QCOMPARE(key == QLatin1String("createTime"), !audit.createTime.has_value());
        }
    }

    // keyKinds maps each key to a set of flags, and the & picks out one kind. Six and five match
    // the number of keys that toArchiveObject writes for the two classes.
    void archiveClassesAcceptOnlyTheirKinds()
    {
        const ArchiveClass userLog = UserLogModel::archiveClass();
        QCOMPARE(userLog.name, QStringLiteral("UserLogModel"));
        QCOMPARE(userLog.keyKinds.size(), 6);
        QVERIFY(userLog.keyKinds.value(QStringLiteral("opttype")) & ArchiveKinds(ArchiveKind::Integer));
        QVERIFY(!(userLog.keyKinds.value(QStringLiteral("detail")) & ArchiveKinds(ArchiveKind::Object)));
        const ArchiveClass label = DeviceLabelModel::archiveClass();
        QCOMPARE(label.keyKinds.size(), 5);
        QVERIFY(label.keyKinds.value(QStringLiteral("createTime")) & ArchiveKinds(ArchiveKind::Date));
    }
};

// The include below brings in the meta-object code that Q_OBJECT needs; for a class defined in a
// .cpp it has to come after the class.
CORVANE_TEST_GUILESS_MAIN(tst_ArchiveModels)
#include "tst_archivemodels.moc"
