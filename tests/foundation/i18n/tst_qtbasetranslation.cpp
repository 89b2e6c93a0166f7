// Qt's own texts (file dialogs, standard buttons) in the interface language.

#include "foundation/i18n/QtBaseTranslation.h"
#include "support/SuiteMain.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A text of Qt's file dialog, as Qt's widgets ask for it.
QString lookIn()
{
    // The lookup goes through the translators installed in the application. With none that knows
    // this context and text, the English source comes back unchanged.
    return QCoreApplication::translate("QFileDialog", "Look in:");
}

// The manager carries no table of its own, because choosing Qt's translation depends on the
// interface language alone.
LocalizedStringManager language(const QString &code)
{
    return LocalizedStringManager(QStringList{code}, std::optional<StringsTable>{});
}

} // namespace

class TestQtBaseTranslation : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and each data row. An installed translation affects the whole
    // process, so English is restored here to keep one test from colouring the next.
    void cleanup() { installQtBaseTranslation(language(QStringLiteral("en-US"))); }

    void nameFollowsInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name"); // empty: none, Qt's English

        QTest::newRow("simplified Chinese") << "zh-Hans-CN" << "zh_CN";
        // Its type is Chinese as well, so the name can't be chosen by type alone: Qt's simplified
        // texts are meant for languageZh.
        QTest::newRow("traditional Chinese reads English") << "zh-Hant-TW" << "";
        QTest::newRow("English") << "en-GB" << "";
        QTest::newRow("Spanish of Spain") << "es-ES" << "es";
        QTest::newRow("Spanish of Latin America") << "es-419" << "es";
        QTest::newRow("Brazilian Portuguese") << "pt-BR" << "pt_BR";
        // Both kinds of Portuguese share the Brazilian file, as they share one table of interface
        // texts.
        QTest::newRow("European Portuguese") << "pt-PT" << "pt_BR";
        QTest::newRow("German reads English") << "de-DE" << "";
    }
    void nameFollowsInterfaceLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(qtBaseTranslationName(language(code)).value_or(QString()), name);
    }

    // Each language's file is there and speaks it; a later language replaces the earlier
    // one, and English takes it away again.
    void installedTranslationReplacesTheEarlierOne()
    {
        // Taken before anything is installed, as the reference for the return to English at the
        // end.
        const QString english = lookIn();
        QVERIFY(installQtBaseTranslation(language(QStringLiteral("zh-Hans-CN"))));
        const QString chinese = lookIn();
        // Looks for a Han character and not for exact words, so a reworded Qt translation doesn't
        // break the test.
        QVERIFY2(chinese.contains(QRegularExpression(QStringLiteral("\\p{Han}"))), qPrintable(chinese));

        QVERIFY(installQtBaseTranslation(language(QStringLiteral("es-419"))));
        const QString spanish = lookIn();
        QVERIFY(spanish != english && spanish != chinese);

        QVERIFY(installQtBaseTranslation(language(QStringLiteral("pt-PT"))));
        QVERIFY(lookIn() != english && lookIn() != spanish && lookIn() != chinese);

        // English needs no file, and installing it still reports success.
        QVERIFY(installQtBaseTranslation(language(QStringLiteral("en-US"))));
        QCOMPARE(lookIn(), english);
    }

    void missingTranslationKeepsEnglishAndSaysSo()
    {
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        // Spanish is installed first on purpose: the failed switch below must also remove it, or
        // the dialogs would stay in a language the user has left.
        QVERIFY(installQtBaseTranslation(language(QStringLiteral("es-ES"))));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("qtbase_zh_CN\\.qm could not be loaded")));
        QVERIFY(!installQtBaseTranslation(language(QStringLiteral("zh-Hans-CN")), empty.path()));
        // Not the Spanish of before either.
        QCOMPARE(lookIn(), QStringLiteral("Look in:"));
    }
};

CORVANE_TEST_GUILESS_MAIN(TestQtBaseTranslation)
#include "tst_qtbasetranslation.moc"
