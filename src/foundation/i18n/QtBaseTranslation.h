#pragma once

#include "foundation/i18n/LocalizedStringManager.h"

#include <QString>

#include <optional>

// Qt's own texts (the file dialogs' "Look in", "File name", "Save", "Cancel", the standard
// buttons) come from Qt's base translation, not from the program's tables: without it they
// stay English whatever the interface language.

// The locale part of the base translation ("qtbase_<name>.qm") for the interface language:
// "zh_CN" for simplified Chinese, "es" for both Spanish types, "pt_BR" for both Portuguese
// types (the one Portuguese Qt ships); nothing where the interface reads English, Qt's own
// language.
std::optional<QString> qtBaseTranslationName(const LocalizedStringManager &language);

// Loads the base translation for `language` from `folder` (Qt's translations folder unless
// given) and installs it on the application in place of one installed before; with nothing
// to load, removes the earlier one. Call it after the application object exists and again
// whenever the interface language changes. False, with a warning naming the file, when the
// translation could not be loaded: Qt's texts then stay English.
bool installQtBaseTranslation(const LocalizedStringManager &language, const QString &folder = QString());
