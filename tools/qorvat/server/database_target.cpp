#include "server/database_target.h"

#include <filesystem>
#include <stdexcept>

#include "base/file_problem.h"
#include "base/invocation.h"
#include "base/redaction.h"

namespace qor::qorvat {

Target ResolveTarget(const std::string& connect, const std::string& configPath, std::optional<int32_t> databaseKind) {
    Target target;
    if (!configPath.empty()) {
        // The file by its full path in every message, and why it failed: the
        // system's reason, or the line of it that is wrong.
        const std::string where = "the configuration " + FullPath(configPath) + " cannot be read: ";
        if (const std::string why = UnreadableBecause(configPath); !why.empty()) throw UsageError(where + why);
        try {
            target.config = standin::ReadStandinConfig(configPath);
        } catch (const std::exception& failure) {
            throw UsageError(where + failure.what());
        }
    }
    if (!connect.empty()) target.config.connection = connect;
    // Refused here, before a connection is tried or a record is written: a
    // connection string of nothing reaches no database.
    if (target.config.connection.find_first_not_of(" \t") == std::string::npos)
        throw UsageError("the configuration " + FullPath(configPath) + " gives no connection (a line \"connection = ...\")");
    if (databaseKind) target.config.databaseKind = *databaseKind;
    target.secrets = PasswordsIn(target.config.connection);
    target.secrets.push_back(target.config.password);
    return target;
}

}  // namespace qor::qorvat
