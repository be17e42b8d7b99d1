// Where a command's statements go: the stand-in configuration named by
// --config, its connection replaced by --connect and its database kind by
// --database-kind, and the passwords to hide wherever a driver's message
// might echo one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "standin/standin_config.h"

namespace qor::companion {

struct Target {
    standin::StandinConfig config;
    std::vector<std::string> secrets;
};

// Throws UsageError when the configuration cannot be read.
Target ResolveTarget(const std::string& connect, const std::string& configPath, std::optional<int32_t> databaseKind);

}  // namespace qor::companion
