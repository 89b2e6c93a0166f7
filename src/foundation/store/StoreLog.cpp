/*
 * Defines the category object, which must exist in exactly one source file.
 */
#include "foundation/store/StoreLog.h"

Q_LOGGING_CATEGORY(lcStore, "corvane.store")
