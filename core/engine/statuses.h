// Statuses of the engine methods. 0 is success; any other value is the first
// non-zero status that the host returned for a statement, or the one status
// below with which the engine refuses input before running anything.
#pragma once

#include <cstdint>

namespace qor::engine {

inline constexpr int32_t kStatusSuccess = 0;

// The engine refused the category codes it was given and ran no statement:
// a code below 0 (no entry chosen), or a source and target category that
// coincide so that the run would merge two categories for good. The value
// lies outside the range of database error codes a host returns.
inline constexpr int32_t kStatusRefusedInput = -32001;

// The database kind that selects the Oracle forms of the statements.
inline constexpr int32_t kOracleDatabaseKind = 30;

}  // namespace qor::engine
