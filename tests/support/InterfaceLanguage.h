#pragma once

#include "foundation/i18n/LocalizedStringManager.h"

#include <optional>

// Switches the run's shared translation to a non-Chinese interface with the given table for
// the life of the object, for tests of code that translates through the shared manager.
class ScopedInterfaceLanguage
{
public:
    explicit ScopedInterfaceLanguage(StringsTable table, qint32 type = LocalizedStringManager::TypeEnglish)
        : m_manager(*LocalizedStringManager::sharedInstance())
        , m_strings(m_manager.strings())
        , m_languageZh(m_manager.languageZh())
        , m_type(m_manager.type())
    {
        m_manager.setStrings(std::move(table));
        m_manager.setLanguageZh(false);
        m_manager.setType(type);
    }
    ~ScopedInterfaceLanguage()
    {
        m_manager.setStrings(m_strings);
        m_manager.setLanguageZh(m_languageZh);
        m_manager.setType(m_type);
    }
    ScopedInterfaceLanguage(const ScopedInterfaceLanguage &) = delete;
    ScopedInterfaceLanguage &operator=(const ScopedInterfaceLanguage &) = delete;

private:
    LocalizedStringManager &m_manager;
    std::optional<StringsTable> m_strings;
    bool m_languageZh;
    qint32 m_type;
};

// Pins the run's shared translation to the source texts (simplified Chinese) for the life of
// the object, whatever the system's languages say: for suites whose program takes the
// system's locale ahead of the runner's LANGUAGE (the web engine's reads LANG first).
class ScopedSourceLanguage
{
public:
    ScopedSourceLanguage()
        : m_manager(*LocalizedStringManager::sharedInstance())
        , m_strings(m_manager.strings())
        , m_languageZh(m_manager.languageZh())
        , m_type(m_manager.type())
    {
        m_manager.setStrings(std::nullopt);
        m_manager.setLanguageZh(true);
        m_manager.setType(LocalizedStringManager::TypeChinese);
    }
    ~ScopedSourceLanguage()
    {
        m_manager.setStrings(m_strings);
        m_manager.setLanguageZh(m_languageZh);
        m_manager.setType(m_type);
    }
    ScopedSourceLanguage(const ScopedSourceLanguage &) = delete;
    ScopedSourceLanguage &operator=(const ScopedSourceLanguage &) = delete;

private:
    LocalizedStringManager &m_manager;
    std::optional<StringsTable> m_strings;
    bool m_languageZh;
    qint32 m_type;
};

// Switches to the interface language of a locale name for the life of `language`; "zh"
// keeps the source texts.
inline void useInterfaceLanguage(std::optional<ScopedInterfaceLanguage> &language, const QString &locale)
{
    if (locale != QStringLiteral("zh"))
        language.emplace(LocalizedStringManager({locale}, QStringLiteral(":/translations")).strings().value_or(StringsTable{}));
}
