#pragma once

// What the branding library exports; everything else is hidden (see sdk/CMakeLists.txt).
#if defined(QVCORVANELOGSDK_BUILDING)
#define QVCORVANELOGSDK_EXPORT __attribute__((visibility("default")))
#else
#define QVCORVANELOGSDK_EXPORT
#endif
