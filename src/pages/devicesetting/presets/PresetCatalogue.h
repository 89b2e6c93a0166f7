#pragma once

#include "pages/devicesetting/presets/PresetModels.h"

// The industry preset catalogue as shipped among the application's resources.
inline constexpr auto kPresetCataloguePath = ":/BarConfig.plist";

// Fills the models from a property list's root array, in file order. A missing key leaves
// its value empty (0, no text, no elements); a value of the wrong kind counts as missing and
// an element that is not a dictionary is skipped, each with a logged warning. Every parameter
// set carries its position in the catalogue.
QList<QVCategoryModel> presetCatalogueFromRoot(const QVariant &root);

// Reads the catalogue afresh; an empty list when the file is missing, unreadable or its root
// is not an array. Without a path it reads what the user sees in every picker: the user's own
// copy of the catalogue when there is a usable one, else the installed catalogue.
QList<QVCategoryModel> loadPresetCatalogue(const QString &path = QString());
