// Reading the books from a database through the stand-in host: the whole
// snapshot in one read-only transaction, the key statement of an item
// change, and the server's checksums alone.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "safety/read/snapshot_options.h"
#include "safety/snapshot/snapshot.h"
#include "server/server_identity.h"
#include "standin/standin_session.h"

namespace qor::qorvat::safety {

using qorvat::ServerProduct;

// Everything a snapshot holds, read in one read-only transaction that is
// rolled back at the end. The session must not be inside a unit of work.
// Throws HostFailure (or std::runtime_error) naming the read that failed.
Snapshot ReadSnapshot(standin::StandinSession& session, const SnapshotOptions& options);

// The same reads inside the transaction the caller holds, which sees its
// own changes: how the undo proves its result before its commit.
Snapshot ReadBooksHere(standin::StandinSession& session, const SnapshotOptions& options);

// The server's own checksum of each of the nine tables (none on a server
// that has no checksum), read outside any transaction of its own.
std::map<std::string, std::string> ReadChecksums(standin::StandinSession& session,
                                                 const std::map<std::string, std::string>& keyColumns = {});

}  // namespace qor::qorvat::safety
