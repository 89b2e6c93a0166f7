#pragma once

// Public face of the branding library: export macro and the two version symbols.

#if defined(QVCORVANELOGSDK_BUILDING)
#define QVCORVANELOGSDK_EXPORT __attribute__((visibility("default")))
#else
#define QVCORVANELOGSDK_EXPORT
#endif

extern "C" {
QVCORVANELOGSDK_EXPORT extern const double QVCorvaneLogSDKVersionNumber;
QVCORVANELOGSDK_EXPORT extern const unsigned char QVCorvaneLogSDKVersionString[];
}

#include "QVCorvaneLogManager.h"
#include "QVCorvaneLogTool.h"
