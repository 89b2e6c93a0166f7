/*
 * Translates the system's UI language names into the codes that the interface-language rules test.
 * preferredLanguages passes each name through platformLanguageCode, which lets QLocale work out
 * script and territory and then applies the special forms for Chinese, Spanish and Portuguese. The
 * system's order is kept, which matters because the language is decided by the first code.
 */
#include "foundation/i18n/PreferredLanguages.h"

#include <QLocale>

namespace {

// Territories whose Spanish the platform files under "es-419".
bool isLatinAmericanTerritory(const QString &territoryCode)
{
    static const QStringList codes = {
        QStringLiteral("419"), QStringLiteral("AR"), QStringLiteral("BO"), QStringLiteral("BZ"),
        QStringLiteral("CL"),  QStringLiteral("CO"), QStringLiteral("CR"), QStringLiteral("CU"),
        QStringLiteral("DO"),  QStringLiteral("EC"), QStringLiteral("GT"), QStringLiteral("HN"),
        QStringLiteral("MX"),  QStringLiteral("NI"), QStringLiteral("PA"), QStringLiteral("PE"),
        QStringLiteral("PR"),  QStringLiteral("PY"), QStringLiteral("SV"), QStringLiteral("US"),
        QStringLiteral("UY"),  QStringLiteral("VE"),
    };
    return codes.contains(territoryCode);
}

} // namespace

QString platformLanguageCode(const QString &uiLanguage)
{
    const QLocale locale(uiLanguage);
    // QLocale falls back to the C locale for a name it does not know, so this also catches unknown
    // names.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return {};

    const QString territory = QLocale::territoryToCode(locale.territory());
    const auto withTerritory = [&territory](const QString &base) {
        return territory.isEmpty() ? base : base + u'-' + territory;
    };

    switch (locale.language()) {
    case QLocale::Chinese:
        // Only the traditional script is tested; any other counts as simplified.
        return withTerritory(locale.script() == QLocale::TraditionalHanScript
                                 ? QStringLiteral("zh-Hant")
                                 : QStringLiteral("zh-Hans"));
    case QLocale::Spanish:
        // "es_MX" becomes "es-419" without its territory, while "es_ES" keeps it as "es-ES".
        if (isLatinAmericanTerritory(territory))
            return QStringLiteral("es-419");
        return withTerritory(QStringLiteral("es"));
    case QLocale::Portuguese:
        return locale.territory() == QLocale::Brazil ? QStringLiteral("pt-BR")
                                                     : QStringLiteral("pt-PT");
    default:
        return withTerritory(QLocale::languageToCode(locale.language()));
    }
}

QStringList preferredLanguages()
{
    QStringList codes;
    for (const QString &uiLanguage : QLocale::system().uiLanguages()) {
        const QString code = platformLanguageCode(uiLanguage);
        // Different names can share a code: "es_MX" and "es_AR" both give "es-419", which keeps
        // its first place.
        if (!code.isEmpty() && !codes.contains(code))
            codes.append(code);
    }
    return codes;
}
