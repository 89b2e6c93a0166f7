/*
 * Swaps the translator for Qt's own texts to fit the interface language. installQtBaseTranslation
 * takes the earlier translator out, asks qtBaseTranslationName for the file and installs what it
 * loads, remembering it in a static pointer for the next call.
 */
#include "foundation/i18n/QtBaseTranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QTranslator>

Q_DECLARE_LOGGING_CATEGORY(lcTranslation)

namespace {

// The translator is a child of the application and is deleted with it; the QPointer then turns
// null, so a later call does not touch a dead object.
QPointer<QTranslator> &installedBaseTranslator()
{
    static QPointer<QTranslator> translator;
    return translator;
}

} // namespace

std::optional<QString> qtBaseTranslationName(const LocalizedStringManager &language)
{
    // Tested before the type, because type 0 also covers unlisted languages, which read English
    // and need no file.
    if (language.languageZh())
        return QStringLiteral("zh_CN");
    switch (language.type()) {
    case LocalizedStringManager::TypeSpanish:
    case LocalizedStringManager::TypeSpanishLatinAmerica:
        return QStringLiteral("es");
    case LocalizedStringManager::TypePortugueseBrazil:
    case LocalizedStringManager::TypePortuguesePortugal:
        return QStringLiteral("pt_BR");
    default:
        return std::nullopt;
    }
}

bool installQtBaseTranslation(const LocalizedStringManager &language, const QString &folder)
{
    QPointer<QTranslator> &installed = installedBaseTranslator();
    // Removal comes before the choice of a file, so a change to English or a failed load does not
    // leave the former language in place.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    const std::optional<QString> name = qtBaseTranslationName(language);
    if (!name)
        return true;
    const QString directory = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    const QString file = QStringLiteral("qtbase_") + *name;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(file, directory)) {
        qCWarning(lcTranslation).noquote()
            << "Qt's own texts stay English:" << QDir(directory).filePath(file + QStringLiteral(".qm"))
            << "could not be loaded";
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}
