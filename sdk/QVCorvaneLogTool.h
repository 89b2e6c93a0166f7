#pragma once

#include "QVCorvaneLogExport.h"

// Exported for binary compatibility with earlier releases of the library; it has no members.
class QVCORVANELOGSDK_EXPORT QVCorvaneLogTool
{
};
