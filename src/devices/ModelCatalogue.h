#pragma once

#include "devices/ModelDescriptor.h"

#include <QStringView>

#include <span>

// The catalogue of logger models: one descriptor per model class.
namespace ModelCatalogue {

std::span<const ModelDescriptor> all();
// nullptr for a class that is not a logger model (Device, the transports).
const ModelDescriptor *find(QStringView className);

} // namespace ModelCatalogue
