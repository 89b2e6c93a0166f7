#pragma once

#include <QLoggingCategory>

// The presets' log: what was wrong in a catalogue and what was skipped because of it.
Q_DECLARE_LOGGING_CATEGORY(lcPresets)
