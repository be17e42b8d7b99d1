// Reading tables back as text rows, for checks row by row and for the
// before/after comparison of every table.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/host_value.h"
#include "standin/standin_session.h"

namespace qor::dbtest {

// NULL, integers without a decimal point, other numbers with their digits, texts as they are.
std::string Render(const Value& value);

// Each row as its columns joined by '|'.
std::vector<std::string> Rows(standin::StandinSession& session, const std::string& sql);

// The rows of one column (the first one of the query).
std::vector<std::string> Column(standin::StandinSession& session, const std::string& sql);

// Every host table in full, by table name, ordered by its key.
std::map<std::string, std::vector<std::string>> DumpHostTables(standin::StandinSession& session);

// The server's own CHECKSUM TABLE of every host table, by table name: it sees
// every byte of every column, where the dump renders numbers for reading.
std::map<std::string, std::string> ChecksumHostTables(standin::StandinSession& session);

// What the database holds, taken through a connection of its own.
struct HostTablesState {
    std::map<std::string, std::vector<std::string>> rows;
    std::map<std::string, std::string> checksums;
};
HostTablesState CaptureHostTables(standin::StandinSession& session);

// Adds a failure naming each table whose rows or checksum differ.
void ExpectSameHostTables(const HostTablesState& before, const HostTablesState& after);

}  // namespace qor::dbtest
