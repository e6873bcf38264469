#pragma once
// Registers the authored content with the engine: the battle templates and the scene builders.

#include <string>

namespace content {

// Registers every template and scene (idempotent). False, with `error` naming file and field,
// when an authored data file cannot be read.
bool RegisterContent(std::string& error);

}  // namespace content
