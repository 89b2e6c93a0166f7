#pragma once

#include "foundation/archive/KeyedArchiver.h"

// Keyed-archive classes of the archive tests, the fuzz target and the corpus replay, so that
// archives reach the per-key kind checks, strict keys and ancestor resolution as well as the
// Foundation classes.
inline void registerArchiveTestClasses()
{
    static const bool once = [] {
        auto &registry = ArchiveClassRegistry::instance();
        registry.registerClass({.name = QStringLiteral("Holder")});
        registry.registerClass({.name = QStringLiteral("Reading"),
                                .superclasses = {QStringLiteral("Sample")},
                                .keyKinds = {{QStringLiteral("temp"), ArchiveKind::Real | ArchiveKind::Null},
                                             {QStringLiteral("time"), ArchiveKinds(ArchiveKind::Date)},
                                             {QStringLiteral("note"), ArchiveKind::String | ArchiveKind::Null},
                                             {QStringLiteral("version"), ArchiveKinds(ArchiveKind::Integer)}}});
        registry.registerClass({.name = QStringLiteral("Strict"),
                                .keyKinds = {{QStringLiteral("a"), ArchiveKinds(ArchiveKind::Integer)}},
                                .strictKeys = true});
        return true;
    }();
    Q_UNUSED(once);
}
