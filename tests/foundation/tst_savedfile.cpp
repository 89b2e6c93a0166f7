// Replacing a file on a disk that fills up. QSaveFile buffers what is written and writes it
// out only when committed; a commit whose last write failed must not rename the short file
// over the earlier one.

#include "foundation/SavedFile.h"
#include "support/FullDisk.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray savedFileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSavedFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // Sizes under the buffer, as the data files of a short reading are; with one page left
    // a file of 4581 bytes gets its first 4096 out and no more.
    void smallFilesOnAFullDisk_data()
    {
        QTest::addColumn<bool>("streamed");
        QTest::addColumn<qint64>("room");
        QTest::addColumn<int>("size");
        QTest::newRow("12 bytes, no room") << false << qint64(0) << 12;
        QTest::newRow("3000 bytes, no room") << false << qint64(0) << 3000;
        QTest::newRow("4581 bytes, one page") << false << qint64(4096) << 4581;
        QTest::newRow("written in pieces, then committed") << true << qint64(4096) << 4581;
    }
    void smallFilesOnAFullDisk()
    {
        QFETCH(bool, streamed);
        QFETCH(qint64, room);
        QFETCH(int, size);
        FullDisk disk;
        QVERIFY(disk.isValid());
        const QString path = disk.filePath(u"report.csf"_s);
        const QByteArray earlier = "earlier file";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(earlier), earlier.size());
        }
        disk.fill(room);
        const QByteArray bytes(size, 'x');
        QString reason;
        bool saved = false;
        {
            FullDisk::Scope full(disk);
            if (streamed) {
                QSaveFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
                for (qsizetype at = 0; at < bytes.size(); at += 1000)
                    file.write(bytes.mid(at, 1000));
                saved = SavedFile::commit(file, &reason);
            } else {
                saved = SavedFile::writeWhole(path, bytes, &reason);
            }
        }
        QVERIFY(!saved);
        QVERIFY2(reason.contains(disk.reason(), Qt::CaseInsensitive), qPrintable(reason + u" / "_s + disk.reason()));
        QCOMPARE(savedFileContent(path), earlier);
        QStringList left = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(u"filler"_s);
        QCOMPARE(left, QStringList{u"report.csf"_s});
    }

    void replacesWhenThereIsRoom()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"report.csf"_s);
        QVERIFY(SavedFile::writeWhole(path, "first"));
        QString reason;
        QVERIFY2(SavedFile::writeWhole(path, "second", &reason), qPrintable(reason));
        QCOMPARE(savedFileContent(path), QByteArray("second"));
        // A folder that is not there: nothing written, and the reason says so.
        QVERIFY(!SavedFile::writeWhole(dir.filePath(u"missing/report.csf"_s), "x", &reason));
        QVERIFY(!reason.isEmpty());
    }
};

CORVANE_TEST_MAIN(TestSavedFile)
#include "tst_savedfile.moc"
