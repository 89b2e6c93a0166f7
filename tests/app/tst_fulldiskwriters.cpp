// Every writer that replaces a file, on a disk that fills up: small files (under the 16 KiB a
// QSaveFile buffers) are where a failed last write went unnoticed and an empty or cut-off
// file replaced the earlier one while the writer answered success.
//
// On a disk with no room left every writer must fail, name the file and the system's
// reason, and leave the earlier file as it was. With one page left a file may fit or not:
// either it is there whole (the size of the same file written on a roomy disk) or the
// writer failed and the earlier file is untouched.

#include "app/help/HelpManual.h"
#include "cloud/OwnerOnlyPasswordFile.h"
#include "devices/Device.h"
#include "graph/GraphModel.h"
#include "graph/GraphPicture.h"
#include "graph/GraphRenderer.h"
#include "pages/devicesetting/presets/typed/TypedPresetCatalogue.h"
#include "pages/devicesetting/templates/ParameterTemplate.h"
#include "reports/files/AcvnFile.h"
#include "reports/files/QVCommonFileCreator.h"
#include "reports/files/ReadingFixture.h"
#include "reports/pdf/PDFCreator.h"
#include "reports/xlsx/ExcelCreator.h"
#include "support/FullDisk.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Writes the writer's file at the path it is given; false with the writer's message.
using FileWriter = std::function<bool(const QString &path, QString *error)>;

struct NamedWriter
{
    QString fileName;
    FileWriter write;
};

std::shared_ptr<Device> smallReading()
{
    return ReadingFixture::reading();
}

// The help manual is written where the cache folder says; the test points that folder at
// the disk under test.
QString helpFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/help"_s;
}

NamedWriter writerNamed(const QString &name)
{
    if (name == u"CSF data file")
        return {u"report.csf"_s, [](const QString &path, QString *error) {
                    return QVCommonFileCreator().exportCommonFile(path, *smallReading(), error);
                }};
    if (name == u"ACVN archive")
        return {u"report.acvn"_s, [](const QString &path, QString *error) {
                    const std::shared_ptr<Device> reading = smallReading();
                    return AcvnFile::exportAcvn(path, *reading, reading->RecordList, error);
                }};
    if (name == u"parameter template")
        return {u"settings.template"_s, [](const QString &path, QString *error) {
                    return ParameterTemplate::write(path, *smallReading()->config, error);
                }};
    if (name == u"graph picture")
        return {u"graph.jpg"_s, [](const QString &path, QString *error) {
                    GraphModel model;
                    const std::shared_ptr<Device> reading = smallReading();
                    model.setDevice(reading);
                    model.setDeviceList({reading});
                    return GraphPicture::saveToFile(GraphScene::fromModel(model), path, QSize(160, 100), error);
                }};
    if (name == u"PDF report")
        return {u"report.pdf"_s, [](const QString &path, QString *error) {
                    PDFCreator creator;
                    const std::shared_ptr<Device> reading = smallReading();
                    const bool written = creator.exportPDF(path, false, *reading, QString(), reading->RecordList);
                    *error = creator.errorString();
                    return written;
                }};
    if (name == u"spreadsheet")
        return {u"report.xlsx"_s, [](const QString &path, QString *error) {
                    const std::shared_ptr<Device> reading = smallReading();
                    return ExcelCreator().exportXls(path, false, false, *reading, QString(), reading->RecordList, error);
                }};
    if (name == u"typed preset catalogue")
        return {u"catalogue.plist"_s, [](const QString &path, QString *error) {
                    LeftItem item;
                    item.name = u"冷链"_s;
                    item.Id = 1;
                    return writeTypedPresetCatalogue({item}, path, error);
                }};
    if (name == u"cloud password file")
        return {u"cloud-password"_s, [](const QString &path, QString *error) {
                    return OwnerOnlyPasswordFile(path).write(u"s3cret"_s, error);
                }};
    if (name == u"help manual")
        return {HelpManual::documentName(false) + u".pdf"_s, [](const QString &, QString *error) {
                    const HelpManual::Document document = HelpManual::documentFile(false);
                    *error = document.error;
                    return document.path.has_value();
                }};
    qFatal("no writer named %s", qPrintable(name));
}

QStringList filesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(u"filler"_s);
    return names;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestFullDiskWriters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void smallFilesOnAFullDisk_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<qint64>("room");
        const QStringList writers{u"CSF data file"_s,      u"ACVN archive"_s,           u"parameter template"_s,
                                  u"graph picture"_s,      u"PDF report"_s,             u"spreadsheet"_s,
                                  u"typed preset catalogue"_s, u"cloud password file"_s, u"help manual"_s};
        for (const QString &writer : writers) {
            QTest::addRow("%s, no room", qPrintable(writer)) << writer << qint64(0);
            QTest::addRow("%s, one page", qPrintable(writer)) << writer << qint64(4096);
        }
    }
    void smallFilesOnAFullDisk()
    {
        QFETCH(QString, writer);
        QFETCH(qint64, room);
        StoreTestProfile profile;
        const NamedWriter named = writerNamed(writer);

        // The same file on a disk with room, for its size.
        qint64 wholeSize = 0;
        {
            QTemporaryDir roomy;
            const QString path = roomy.filePath(named.fileName);
            QString error;
            if (writer == u"help manual") {
                QDir(helpFolder()).removeRecursively();
                QVERIFY2(named.write(path, &error), qPrintable(error));
                wholeSize = QFileInfo(QDir(helpFolder()).filePath(named.fileName)).size();
                QDir(helpFolder()).removeRecursively();
            } else {
                QVERIFY2(named.write(path, &error), qPrintable(error));
                wholeSize = QFileInfo(path).size();
            }
            QVERIFY(wholeSize > 0);
        }

        FullDisk disk;
        QVERIFY(disk.isValid());
        if (writer == u"help manual") {
            QDir(helpFolder()).removeRecursively();
            QVERIFY(QDir().mkpath(QFileInfo(helpFolder()).absolutePath()));
            QVERIFY(QFile::link(disk.path(), helpFolder()));
        }
        const QString path = disk.filePath(named.fileName);
        const QByteArray earlier = "the earlier file";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(earlier), earlier.size());
        }
        disk.fill(room);

        QString error;
        bool written = false;
        {
            FullDisk::Scope full(disk);
            written = named.write(path, &error);
        }
        if (writer == u"help manual")
            QFile::remove(helpFolder());

        QCOMPARE(filesIn(disk.path()), QStringList{named.fileName});
        if (written) {
            QVERIFY2(room > 0, "a file was written to a disk without room");
            QCOMPARE(QFileInfo(path).size(), wholeSize);
            return;
        }
        QCOMPARE(contentOf(path), earlier);
        // The manual is named where the program keeps it.
        const QString shownPath = writer == u"help manual" ? QDir(helpFolder()).filePath(named.fileName) : path;
        QVERIFY2(error.contains(u"无法写入文件"_s), qPrintable(error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(shownPath)), qPrintable(error));
        QVERIFY2(error.contains(disk.reason(), Qt::CaseInsensitive), qPrintable(error + u" / "_s + disk.reason()));
    }
};

CORVANE_TEST_MAIN(TestFullDiskWriters)
#include "tst_fulldiskwriters.moc"
