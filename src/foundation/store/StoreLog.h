#pragma once

#include <QLoggingCategory>

// The store's one logging category, "corvane.store".
Q_DECLARE_LOGGING_CATEGORY(lcStore)
