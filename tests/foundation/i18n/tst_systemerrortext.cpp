// The system's reasons for failures reach the user in the interface language, whatever the
// language of the system locale or of Qt's own texts.

#include "foundation/i18n/SystemErrorText.h"
#include "support/InterfaceLanguage.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace Qt::StringLiterals;

// Tests set the interface language through a scoped object held in an optional. The object has to
// live as long as the texts are being compared, which is why it is declared before the first
// lookup.
class TestSystemErrorText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void commonCausesInEveryLanguage_data()
    {
        QTest::addColumn<int>("errnum");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        // Each cause carries its expected words in the four interface languages. The entry with
        // number 0 stands for a failure without a known cause and expects the general "unknown
        // error".
        const struct
        {
            int errnum;
            const char *name;
            QString zh, en, es, pt;
        } causes[] = {
            {ENOSPC, "ENOSPC", u"设备上没有剩余空间"_s, u"No space left on device"_s, u"No queda espacio en el dispositivo"_s,
             u"Não há espaço livre no dispositivo"_s},
            {EACCES, "EACCES", u"权限不足"_s, u"Permission denied"_s, u"Permiso denegado"_s, u"Permissão negada"_s},
            {EROFS, "EROFS", u"只读文件系统"_s, u"Read-only file system"_s, u"Sistema de archivos de solo lectura"_s,
             u"Sistema de arquivos somente leitura"_s},
            {ENOENT, "ENOENT", u"文件或文件夹不存在"_s, u"No such file or directory"_s, u"No existe el archivo o la carpeta"_s,
             u"Arquivo ou pasta inexistente"_s},
            {EBUSY, "EBUSY", u"设备或资源忙"_s, u"Device or resource busy"_s, u"Dispositivo o recurso ocupado"_s,
             u"Dispositivo ou recurso ocupado"_s},
            {EIO, "EIO", u"输入/输出错误"_s, u"Input/output error"_s, u"Error de entrada/salida"_s, u"Erro de entrada/saída"_s},
            {ETIMEDOUT, "ETIMEDOUT", u"操作超时"_s, u"The operation timed out"_s, u"Se agotó el tiempo de espera"_s,
             u"O tempo de espera se esgotou"_s},
            {ENODEV, "ENODEV", u"设备不存在"_s, u"No such device"_s, u"No existe el dispositivo"_s, u"Dispositivo inexistente"_s},
            {EMFILE, "EMFILE", u"打开的文件过多"_s, u"Too many open files"_s, u"Demasiados archivos abiertos"_s,
             u"Arquivos demais abertos"_s},
            {0, "none", u"未知错误"_s, u"Unknown error"_s, u"Error desconocido"_s, u"Erro desconhecido"_s},
        };
        // Ten causes in four languages give 40 rows, named for example "ENOSPC zh", so a failing
        // row tells both the cause and the language.
        for (const auto &cause : causes) {
            QTest::addRow("%s zh", cause.name) << cause.errnum << u"zh"_s << cause.zh;
            QTest::addRow("%s en", cause.name) << cause.errnum << u"en-US"_s << cause.en;
            QTest::addRow("%s es", cause.name) << cause.errnum << u"es-ES"_s << cause.es;
            QTest::addRow("%s pt", cause.name) << cause.errnum << u"pt-BR"_s << cause.pt;
        }
    }

    // By number, by the C library's English words, and by Qt's words for the same cause.
    void commonCausesInEveryLanguage()
    {
        QFETCH(int, errnum);
        QFETCH(QString, language);
        QFETCH(QString, text);
        // Filled by the next call and destroyed at the end of the function, so the language holds
        // for both comparisons.
        std::optional<ScopedInterfaceLanguage> interface;
        useInterfaceLanguage(interface, language);
        QCOMPARE(systemErrorText(errnum), text);
        // Number 0 is no failure, so there is no system text for it to be recognised by; the
        // second way in is tried for real causes only.
        if (errnum != 0)
            QCOMPARE(systemErrorText(qt_error_string(errnum)), text);
    }

    // Every cause with words of its own has them in each table: a cause without a
    // translation would come out Chinese in an English window.
    void everyCauseIsTranslated_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << u"en-US"_s;
        QTest::newRow("es") << u"es-ES"_s;
        // Portugal's code is used here and Brazil's in the rows above, so both ways to the
        // Portuguese texts are exercised.
        QTest::newRow("pt") << u"pt-PT"_s;
    }

    void everyCauseIsTranslated()
    {
        QFETCH(QString, language);
        // The Chinese texts serve as the mark of a missing translation: a cause without an entry
        // falls back to them. They are collected in a block of their own, so that the scoped
        // Chinese setting has ended before the tested language is set.
        QStringList chinese;
        {
            std::optional<ScopedInterfaceLanguage> interface;
            useInterfaceLanguage(interface, u"zh"_s);
            for (int errnum : translatedSystemErrors())
                chinese.append(systemErrorText(errnum));
        }
        std::optional<ScopedInterfaceLanguage> interface;
        useInterfaceLanguage(interface, language);
        const QList<int> codes = translatedSystemErrors();
        // Texts are paired by index, which relies on translatedSystemErrors() giving the same
        // order both times.
        for (qsizetype i = 0; i < codes.size(); ++i) {
            const QString text = systemErrorText(codes[i]);
            // The message names the number and the text found, because a single row covers the
            // whole list of causes.
            QVERIFY2(!text.isEmpty() && text != chinese[i], qPrintable(u"errno %1: %2"_s.arg(codes[i]).arg(text)));
        }
    }

    // A cause without words of its own, and a text no system call made, stay as they are.
    void otherTextsStay()
    {
        std::optional<ScopedInterfaceLanguage> interface;
        useInterfaceLanguage(interface, u"es-ES"_s);
        // Guards the choice of example. Should this cause get words of its own one day, the test
        // stops here and another number has to be picked.
        QVERIFY(!translatedSystemErrors().contains(ENOTUNIQ));
        // Without words of its own the cause keeps the text Qt reports for it, even in a Spanish
        // interface.
        QCOMPARE(systemErrorText(ENOTUNIQ), qt_error_string(ENOTUNIQ));
        // The text lookup must recognise whole system messages and leave other sentences alone,
        // such as one about a device.
        QCOMPARE(systemErrorText(u"the logger sent 3 bytes"_s), u"the logger sent 3 bytes"_s);
        QCOMPARE(systemErrorText(QString()), QString());
    }

    void fileErrorsInTheInterfaceLanguage()
    {
        std::optional<ScopedInterfaceLanguage> interface;
        useInterfaceLanguage(interface, u"pt-BR"_s);
        QTemporaryDir dir;
        // The folder "missing" was never created, and opening a file for writing doesn't create
        // folders, so the failure is ENOENT.
        QFile missing(dir.filePath(u"missing/report.csf"_s));
        QVERIFY(!missing.open(QIODevice::WriteOnly));
        QCOMPARE(fileErrorText(missing), u"Arquivo ou pasta inexistente"_s);
        // A folder can't be opened for writing. Its reason has to arrive translated as well,
        // although it isn't among the common causes listed above.
        QFile folder(dir.path());
        QVERIFY(!folder.open(QIODevice::WriteOnly));
        QCOMPARE(fileErrorText(folder), u"É uma pasta"_s);
    }
};

CORVANE_TEST_GUILESS_MAIN(TestSystemErrorText)
#include "tst_systemerrortext.moc"
