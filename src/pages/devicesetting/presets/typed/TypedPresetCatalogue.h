#pragma once

#include "pages/devicesetting/presets/typed/TypedPresetModels.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The typed catalogue from a property list's root array, in file order. A category that is
// not a valid entry (see TypedPresetJson.h) is left out with a logged warning, as is any
// invalid element further down. Nothing when the root is not an array.
std::optional<QList<LeftItem>> typedPresetCatalogueFromRoot(const QVariant &root);

// Where a user's own version of the catalogue lives: the installed catalogue among the
// application's resources is never written, so a change the user makes goes to this copy in
// the per-user application data folder.
QString userPresetCataloguePath();

// The catalogue the second picker reads: the user's copy when there is a usable one, else
// the installed catalogue. Nothing when neither can be read as an array.
std::optional<QList<LeftItem>> loadTypedPresetCatalogue();
// The same for one file.
std::optional<QList<LeftItem>> loadTypedPresetCatalogue(const QString &path);

// Writes the catalogue as an XML property list, replacing the file at `path` in one step so
// that a failed write leaves the old file whole. False with the reason in `error` on failure.
bool writeTypedPresetCatalogue(const QList<LeftItem> &catalogue, const QString &path, QString *error = nullptr);
