#pragma once

// Public face of the branding library: export macro and the two version symbols.

#include "QVCorvaneLogExport.h"

extern "C" {
QVCORVANELOGSDK_EXPORT extern const double QVCorvaneLogSDKVersionNumber;
QVCORVANELOGSDK_EXPORT extern const unsigned char QVCorvaneLogSDKVersionString[];
}

#include "QVCorvaneLogManager.h"
#include "QVCorvaneLogTool.h"
