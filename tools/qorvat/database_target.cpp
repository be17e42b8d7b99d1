#include "database_target.h"

#include "invocation.h"
#include "redaction.h"

namespace qor::companion {

Target ResolveTarget(const std::string& connect, const std::string& configPath, std::optional<int32_t> databaseKind) {
    Target target;
    if (!configPath.empty()) {
        try {
            target.config = standin::ReadStandinConfig(configPath);
        } catch (const std::exception& failure) {
            throw UsageError(std::string("the configuration cannot be read: ") + failure.what());
        }
    }
    if (!connect.empty()) target.config.connection = connect;
    if (databaseKind) target.config.databaseKind = *databaseKind;
    target.secrets = PasswordsIn(target.config.connection);
    target.secrets.push_back(target.config.password);
    return target;
}

}  // namespace qor::companion
