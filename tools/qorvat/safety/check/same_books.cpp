#include "safety/check/same_books.h"

namespace qor::qorvat::safety {

std::optional<std::string> OtherTarget(const Snapshot& before, const std::string& dataSource, const std::string& reach) {
    if (!before.database.empty() || before.target.empty() || dataSource.empty() || before.target == dataSource)
        return std::nullopt;
    return "the snapshot was taken of " + before.target + ", and " + reach + " " + dataSource;
}

std::optional<std::string> OtherDatabase(const Snapshot& before, const std::string& sessionDatabase,
                                         const std::string& reach) {
    if (before.database.empty() || before.database == sessionDatabase) return std::nullopt;
    // A server that names no database for the session cannot show that it
    // works in the snapshot's.
    return "the snapshot was taken of the database " + before.database + ", and " + reach + " " +
           (sessionDatabase.empty() ? std::string("a session whose server names no database")
                                    : "the database " + sessionDatabase);
}

}  // namespace qor::qorvat::safety
