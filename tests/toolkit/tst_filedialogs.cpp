// Where the program's file dialogs open: Documents on a fresh profile, afterwards the folder
// last chosen in a dialog of the same kind.

#include "toolkit/FileDialogs.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

Q_DECLARE_METATYPE(FileDialogKind)

namespace {

// What the dialog the test answered showed.
struct DialogSeen
{
    bool shown = false;
    QString folder;
};

// Answers the next modal file dialog: notes the folder it opened in, then chooses `choice`
// (a file), or cancels when `choice` is empty.
void answerNextDialog(DialogSeen &seen, const QString &choice)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen, choice] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->deleteLater();
        poll->stop();
        seen.shown = true;
        seen.folder = dialog->directory().absolutePath();
        if (choice.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(choice);
            static_cast<QDialog *>(dialog)->accept(); // QFileDialog hides it, but overrides it
        }
    });
    poll->start();
}

QString ask(FileDialogKind kind, bool save, DialogSeen &seen, const QString &choice)
{
    answerNextDialog(seen, choice);
    return save ? FileDialogs::askSavePath(nullptr, kind, QString(), QStringLiteral("proposed.txt"), QString())
                : FileDialogs::askOpenPath(nullptr, kind, QString(), QString());
}

QString documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace

class TestFileDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        // The answers below work Qt's own dialog, not a desktop's.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }
    void init()
    {
        QSettings().clear();
        QDir(documents()).removeRecursively();
    }

    void opensInDocumentsThenInTheLastFolder_data()
    {
        QTest::addColumn<FileDialogKind>("kind");
        QTest::addColumn<bool>("save");
        QTest::newRow("device page export") << FileDialogKind::DataExport << true;
        QTest::newRow("save picture") << FileDialogKind::GraphPicture << true;
        QTest::newRow("history import") << FileDialogKind::DataImport << false;
        QTest::newRow("audit trail export") << FileDialogKind::AuditTrailExport << true;
        QTest::newRow("template save") << FileDialogKind::SettingsTemplate << true;
        QTest::newRow("template open") << FileDialogKind::SettingsTemplate << false;
        QTest::newRow("firmware") << FileDialogKind::Firmware << false;
        QTest::newRow("preset image") << FileDialogKind::PresetImage << false;
    }
    void opensInDocumentsThenInTheLastFolder()
    {
        QFETCH(FileDialogKind, kind);
        QFETCH(bool, save);
        QVERIFY(!documents().isEmpty());
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QString folder = QDir(elsewhere.path()).filePath(QStringLiteral("chosen"));
        QVERIFY(QDir().mkpath(folder));
        const QString chosen = QDir(folder).filePath(QStringLiteral("data.txt"));
        if (!save) {
            QFile file(chosen);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        // A fresh profile has no Documents folder yet: the dialog still opens there, not in
        // the working folder.
        DialogSeen first;
        QCOMPARE(ask(kind, save, first, chosen), chosen);
        QVERIFY(first.shown);
        QCOMPARE(first.folder, documents());

        DialogSeen second;
        QCOMPARE(ask(kind, save, second, QString()), QString());
        QCOMPARE(second.folder, folder);

        // A cancelled dialog forgets nothing; another kind keeps its own folder.
        DialogSeen third;
        ask(kind, save, third, QString());
        QCOMPARE(third.folder, folder);
        const FileDialogKind other = kind == FileDialogKind::DataImport ? FileDialogKind::DataExport : FileDialogKind::DataImport;
        QCOMPARE(FileDialogs::startFolder(other), documents());

        // A folder that has gone since: Documents again.
        QVERIFY(QDir(folder).removeRecursively());
        DialogSeen fourth;
        ask(kind, save, fourth, QString());
        QCOMPARE(fourth.folder, documents());
    }

    // A save dialog proposes its file name in the kind's folder.
    void saveProposesTheNameInTheFolder()
    {
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        FileDialogs::rememberChoice(FileDialogKind::DataExport, QDir(elsewhere.path()).filePath(QStringLiteral("old.pdf")));
        QCOMPARE(FileDialogs::proposedPath(FileDialogKind::DataExport, QStringLiteral("TH1_2.pdf")),
                 QDir(elsewhere.path()).filePath(QStringLiteral("TH1_2.pdf")));

        QString proposed;
        auto *poll = new QTimer(this);
        poll->setInterval(5);
        connect(poll, &QTimer::timeout, poll, [poll, &proposed] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll->deleteLater();
            poll->stop();
            proposed = dialog->selectedFiles().value(0);
            dialog->reject();
        });
        poll->start();
        FileDialogs::askSavePath(nullptr, FileDialogKind::DataExport, QString(), QStringLiteral("TH1_2.pdf"),
                                 QStringLiteral("PDF (*.pdf)"));
        QCOMPARE(proposed, QDir(elsewhere.path()).filePath(QStringLiteral("TH1_2.pdf")));
    }

    // Every file dialog of the program goes through FileDialogs; one opened directly would
    // start wherever the program was started from again.
    void noOtherFileDialogInTheProgram()
    {
        QStringList direct;
        QDirIterator it(TestSupport::sourcePath(QStringLiteral("src")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QStringLiteral("/toolkit/FileDialogs.")))
                continue;
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            if (file.readAll().contains("QFileDialog"))
                direct << path;
        }
        QVERIFY2(direct.isEmpty(), qPrintable(direct.join(QLatin1Char('\n'))));
    }
};

CORVANE_TEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
