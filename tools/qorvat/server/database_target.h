// Where a command's statements and reads go: the stand-in configuration named
// by --config, with --connect and --database-kind over it, and the passwords
// it holds, to hide wherever a driver's message might echo one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "standin/standin_config.h"

namespace qor::qorvat {

struct Target {
    standin::StandinConfig config;
    std::vector<std::string> secrets;
};

// Throws UsageError when the configuration cannot be read or gives no connection.
Target ResolveTarget(const std::string& connect, const std::string& configPath, std::optional<int32_t> databaseKind);

}  // namespace qor::qorvat
