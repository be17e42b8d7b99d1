/*
 * Builds the settings a command connects with: the configuration file first, then the command-line
 * overrides on top, then a check that some connection came out of the two, and last the secrets,
 * drawn from the connection that won.
 */
#include "database_target.h"

#include <filesystem>
#include <stdexcept>

#include "invocation.h"
#include "redaction.h"

namespace qor::companion {

Target ResolveTarget(const std::string& connect, const std::string& configPath, std::optional<int32_t> databaseKind) {
    Target target;
    if (!configPath.empty()) {
        try {
            // Thrown inside the try, so a folder reaches the caller as the same UsageError as a
            // failed read.
            if (std::filesystem::is_directory(std::filesystem::path(configPath)))
                throw std::runtime_error(configPath + " is a folder");
            target.config = standin::ReadStandinConfig(configPath);
        } catch (const std::exception& failure) {
            throw UsageError(std::string("the configuration cannot be read: ") + failure.what());
        }
    }
    if (!connect.empty()) target.config.connection = connect;
    // Refused here, before a connection is tried or a record is written: a
    // connection string of nothing reaches no database.
    if (target.config.connection.find_first_not_of(" \t") == std::string::npos)
        throw UsageError("the configuration " + configPath + " gives no connection (a line \"connection = ...\")");
    // The optional tells "not given" from 0, so an explicit 0 still replaces the configured kind.
    if (databaseKind) target.config.databaseKind = *databaseKind;
    target.secrets = PasswordsIn(target.config.connection);
    target.secrets.push_back(target.config.password);
    return target;
}

}  // namespace qor::companion
