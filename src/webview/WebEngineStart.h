#pragma once

#include <QString>

#include <optional>

// Whether the web engine can start in this process. It cannot be asked: an engine that
// cannot start takes the whole program down (as the administrator with its sandbox on it
// exits the process), so the known causes are checked before any engine object is made.
namespace WebEngineStart {

// The reason, in the interface language; nothing when nothing known stands in the way.
std::optional<QString> unavailableReason();

// The sandbox is switched off through the engine's environment (QTWEBENGINE_DISABLE_SANDBOX
// or --no-sandbox in QTWEBENGINE_CHROMIUM_FLAGS).
bool sandboxDisabled();

} // namespace WebEngineStart
