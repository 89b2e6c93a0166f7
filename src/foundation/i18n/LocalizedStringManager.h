#pragma once

#include "foundation/i18n/StringsFile.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// Every user-visible text is a simplified-Chinese source text passed through
// localizedString() at display time. For a simplified-Chinese user it is shown as it
// stands; everybody else sees the entry of the translation table when it has a non-empty
// one, else the source text.
//
// The interface language is decided once, from the first of the user's preferred
// languages (preferredLanguages()); a change of the system language takes effect at the
// next start. The table is the merge of every *.strings file under
// <translations root>/<table>/, where <table> is "es" for both Spanish codes, "pt" for both
// Portuguese codes and "en" for every other language (French, German, traditional Chinese
// ... read the English texts).
//
// After construction the instance is only read, so translations may be asked for from any
// thread. The setters exist for start-up and tests, not for use while other threads read.
class LocalizedStringManager
{
public:
    // Values of type().
    static constexpr qint32 TypeChinese = 0; // simplified Chinese and every unlisted language
    static constexpr qint32 TypeEnglish = 1;
    static constexpr qint32 TypeSpanish = 2;
    static constexpr qint32 TypeSpanishLatinAmerica = 3;
    static constexpr qint32 TypePortugueseBrazil = 4;
    static constexpr qint32 TypePortuguesePortugal = 5;

    struct InterfaceLanguage
    {
        qint32 type = TypeChinese;
        bool languageZh = false;
    };

    // The one instance for the run: the system's preferred languages and the tables
    // compiled into the program (":/translations").
    static LocalizedStringManager *sharedInstance();

    // Decides the language from preferredLanguages (platform codes, most preferred
    // first) and loads the matching table from translationsRoot.
    LocalizedStringManager(const QStringList &preferredLanguages, const QString &translationsRoot);
    // Decides the language as above and takes the given table as it stands.
    LocalizedStringManager(const QStringList &preferredLanguages, std::optional<StringsTable> strings);

    // The language rules: only the first code counts; it is tested, case-sensitively, for
    // containing "en" (1), "es" (3 with "es-419", else 2), "pt-BR" (4), "pt-PT" (5) and
    // "zh-Hans" (0), in that order, a later match winning. languageZh is true exactly when
    // the code contains "zh-Hans". No code: type 0, languageZh false.
    static InterfaceLanguage interfaceLanguageFor(const QStringList &preferredLanguages);
    // The folder name of the table that serves a type: "en", "es" or "pt".
    static QString tableLanguageFor(qint32 type);
    // The merge of every *.strings file in directory, in file-name order. A file that does
    // not parse is left out with a warning; absent when the folder holds no readable table.
    static std::optional<StringsTable> loadTable(const QString &directory);

    // (Re)reads the table for the current type from the translations root; absent when
    // there is none.
    void loadStrings();

    // The translation rule: the source itself for a simplified-Chinese interface, for an
    // empty or null source, and when the table has no non-empty entry for it.
    QString localizedString(const QString &source) const;

    // The entry of a multi-language firmware note for the interface language: "en" for
    // English, "es" for both Spanish types, "zh" for every other type (Portuguese
    // included). Absent when the entry is missing or is not a text.
    std::optional<QString> getUpgradeInfo(const QVariantMap &notes) const;
    std::optional<QString> getUpgradeInfo(const QJsonObject &notes) const;
    static QString upgradeInfoKeyFor(qint32 type);

    const std::optional<StringsTable> &strings() const { return m_strings; }
    void setStrings(std::optional<StringsTable> strings) { m_strings = std::move(strings); }
    bool languageZh() const { return m_languageZh; }
    void setLanguageZh(bool languageZh) { m_languageZh = languageZh; }
    qint32 type() const { return m_type; }
    void setType(qint32 type) { m_type = type; }

private:
    void decideLanguage(const QStringList &preferredLanguages);

    QString m_translationsRoot;
    std::optional<StringsTable> m_strings;
    bool m_languageZh = false;
    qint32 m_type = TypeChinese;
};

// The source text translated for the interface language in force.
inline QString localizedString(const QString &source)
{
    return LocalizedStringManager::sharedInstance()->localizedString(source);
}

// The same translation, for the preset picker's pages.
inline QString localizedStringSwift(const QString &source)
{
    return localizedString(source);
}

// The translation as UTF-8 bytes for drawing calls that take a C string; constData() is
// NUL-terminated and stays valid as long as the returned array.
inline QByteArray localizedStringChar(const QString &source)
{
    return localizedString(source).toUtf8();
}
