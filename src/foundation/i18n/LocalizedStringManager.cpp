/*
 * Chooses the interface language from the user's first language code, merges the string files of
 * the matching folder and answers lookups from the result. The type set by decideLanguage steers
 * the table folder and the key of an upgrade note, while the separate simplified-Chinese flag
 * decides whether the table is consulted at all. Where no translation applies, the source text
 * itself comes back, so a lookup has no failure to handle.
 */
#include "foundation/i18n/LocalizedStringManager.h"

#include "foundation/i18n/PreferredLanguages.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

// QtBaseTranslation.cpp declares the same category, so this definition has to stay outside an
// unnamed namespace.
Q_LOGGING_CATEGORY(lcTranslation, "corvane.translation")

LocalizedStringManager *LocalizedStringManager::sharedInstance()
{
    // Never destroyed: texts may still be translated while other statics shut down.
    static LocalizedStringManager *const instance =
        new LocalizedStringManager(preferredLanguages(), QStringLiteral(":/translations"));
    return instance;
}

LocalizedStringManager::LocalizedStringManager(const QStringList &preferredLanguages,
                                               const QString &translationsRoot)
    : m_translationsRoot(translationsRoot)
{
    // The language has to be decided first: loadStrings() picks the folder by m_type.
    decideLanguage(preferredLanguages);
    loadStrings();
}

LocalizedStringManager::LocalizedStringManager(const QStringList &preferredLanguages,
                                               std::optional<StringsTable> strings)
    : m_strings(std::move(strings))
{
    // m_translationsRoot stays empty here, so a later loadStrings() drops the given table instead
    // of reading it again.
    decideLanguage(preferredLanguages);
}

void LocalizedStringManager::decideLanguage(const QStringList &preferredLanguages)
{
    const InterfaceLanguage language = interfaceLanguageFor(preferredLanguages);
    m_type = language.type;
    m_languageZh = language.languageZh;
}

LocalizedStringManager::InterfaceLanguage
LocalizedStringManager::interfaceLanguageFor(const QStringList &preferredLanguages)
{
    InterfaceLanguage language;
    if (preferredLanguages.isEmpty())
        return language;

    const QString &code = preferredLanguages.first();
    if (code.contains(u"en"))
        language.type = TypeEnglish;
    if (code.contains(u"es"))
        language.type = code.contains(u"es-419") ? TypeSpanishLatinAmerica : TypeSpanish;
    if (code.contains(u"pt-BR"))
        language.type = TypePortugueseBrazil;
    if (code.contains(u"pt-PT"))
        language.type = TypePortuguesePortugal;
    if (code.contains(u"zh-Hans"))
        language.type = TypeChinese;
    // The type alone does not single out simplified Chinese: "de-DE" also ends with type 0, but
    // with this flag false it is shown the English table.
    language.languageZh = code.contains(u"zh-Hans");
    return language;
}

QString LocalizedStringManager::tableLanguageFor(qint32 type)
{
    switch (type) {
    case TypeSpanish:
    case TypeSpanishLatinAmerica:
        return QStringLiteral("es");
    case TypePortugueseBrazil:
    case TypePortuguesePortugal:
        return QStringLiteral("pt");
    // Type 0 lands here too. For simplified Chinese the English table is therefore loaded, but
    // localizedString() returns the source before looking into it.
    default:
        return QStringLiteral("en");
    }
}

std::optional<StringsTable> LocalizedStringManager::loadTable(const QString &directory)
{
    const QDir dir(directory);
    const QStringList files =
        dir.entryList({QStringLiteral("*.strings")}, QDir::Files | QDir::Readable, QDir::Name);

    // Stays absent until a file parses, so a valid file without entries gives an empty table,
    // while a missing folder or one without usable files gives none.
    std::optional<StringsTable> merged;
    for (const QString &name : files) {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcTranslation) << "cannot read" << path << file.errorString();
            continue;
        }
        QString error;
        const std::optional<StringsTable> table = parseStringsFile(file.readAll(), &error);
        if (!table) {
            qCWarning(lcTranslation).noquote() << path << "left out:" << error;
            continue;
        }
        if (!merged)
            merged.emplace();
        for (auto it = table->cbegin(); it != table->cend(); ++it) {
            // Only a repeated key whose translations differ is reported; the same entry in two
            // files passes silently.
            const auto existing = merged->constFind(it.key());
            if (existing != merged->cend() && existing.value() != it.value())
                qCWarning(lcTranslation) << path << "translates" << it.key()
                                         << "differently from an earlier file";
            merged->insert(it.key(), it.value());
        }
    }
    return merged;
}

void LocalizedStringManager::loadStrings()
{
    if (m_translationsRoot.isEmpty()) {
        m_strings.reset();
        return;
    }
    m_strings = loadTable(m_translationsRoot + u'/' + tableLanguageFor(m_type));
}

QString LocalizedStringManager::localizedString(const QString &source) const
{
    if (m_languageZh || source.isEmpty() || !m_strings)
        return source;
    const auto it = m_strings->constFind(source);
    if (it == m_strings->cend() || it.value().isEmpty())
        return source;
    return it.value();
}

// This mapping differs from tableLanguageFor(): "de-DE" has type 0 and gets the "zh" note although
// its interface texts are English, and Portuguese has no note key of its own.
QString LocalizedStringManager::upgradeInfoKeyFor(qint32 type)
{
    switch (type) {
    case TypeEnglish:
        return QStringLiteral("en");
    case TypeSpanish:
    case TypeSpanishLatinAmerica:
        return QStringLiteral("es");
    default:
        return QStringLiteral("zh");
    }
}

std::optional<QString> LocalizedStringManager::getUpgradeInfo(const QVariantMap &notes) const
{
    // A missing key gives an invalid variant, which fails the type test just as a number does;
    // nothing is converted to text.
    const QVariant value = notes.value(upgradeInfoKeyFor(m_type));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QString> LocalizedStringManager::getUpgradeInfo(const QJsonObject &notes) const
{
    // A missing key gives an undefined value, so it ends as absent like a JSON null. An empty text
    // is present and is returned as it is.
    const QJsonValue value = notes.value(upgradeInfoKeyFor(m_type));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}
