#pragma once

#include <QString>
#include <QStringList>

// The user's preferred interface languages, most preferred first, in the platform's
// language-code forms that the interface-language rules test ("zh-Hans-CN", "zh-Hant-TW",
// "es-ES", "es-419", "pt-BR", "pt-PT", "en-GB", "de-DE" ...).

// One of Qt's UI language names ("zh-CN", "zh-Hans-CN", "es_MX", "pt") in the platform's
// form; empty for the C/POSIX locale and anything that names no language.
//  - Chinese carries its script: simplified "zh-Hans-<territory>", traditional
//    "zh-Hant-<territory>" (Qt infers the script from the territory when none is given).
//  - Spanish of Latin America and the United States is "es-419"; of Spain "es-ES".
//  - Portuguese of Brazil (and plain "pt") is "pt-BR"; every other Portuguese, which
//    follows the European norm, is "pt-PT".
//  - Every other language is "<language>-<territory>".
QString platformLanguageCode(const QString &uiLanguage);

// The system's list (QLocale::system().uiLanguages(), which follows LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG) mapped by platformLanguageCode, without empties or repeats.
QStringList preferredLanguages();
