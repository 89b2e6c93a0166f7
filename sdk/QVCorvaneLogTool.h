#pragma once

#if defined(QVCORVANELOGSDK_BUILDING)
#define QVCORVANELOGSDK_TOOL_EXPORT __attribute__((visibility("default")))
#else
#define QVCORVANELOGSDK_TOOL_EXPORT
#endif

// Exported for binary compatibility with earlier releases of the library; it has no members.
class QVCORVANELOGSDK_TOOL_EXPORT QVCorvaneLogTool
{
};
