#include "safety/read/server_forms.h"

#include <algorithm>
#include <cctype>

namespace qor::qorvat::safety {
std::string ReadOnlyTransactionStatement(ServerKind kind) {
    switch (kind) {
        case ServerKind::MariaDB: return "SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY";
        case ServerKind::Oracle: return "SET TRANSACTION READ ONLY";
        // Needs the database's ALLOW_SNAPSHOT_ISOLATION; without it the first read fails and says so.
        case ServerKind::SqlServer: return "SET TRANSACTION ISOLATION LEVEL SNAPSHOT";
        case ServerKind::Other: return "";
    }
    return "";
}

std::string ServerTimeQuery(ServerKind kind) {
    switch (kind) {
        case ServerKind::MariaDB: return "select date_format(utc_timestamp(6), '%Y-%m-%dT%H:%i:%s.%fZ')";
        case ServerKind::SqlServer: return "select convert(varchar(30), sysutcdatetime(), 126) + 'Z'";
        case ServerKind::Oracle:
            return "select to_char(sys_extract_utc(systimestamp), 'YYYY-MM-DD\"T\"HH24:MI:SS.FF6') || 'Z' from dual";
        case ServerKind::Other: return "";
    }
    return "";
}

std::string ChecksumQuery(ServerKind kind, const std::string& table, const std::vector<std::string>& columns) {
    switch (kind) {
        case ServerKind::MariaDB: return "CHECKSUM TABLE " + table;
        case ServerKind::SqlServer: return "select CHECKSUM_AGG(BINARY_CHECKSUM(*)) from " + table;
        case ServerKind::Oracle: {
            if (columns.empty()) return "";
            std::string joined;
            for (const std::string& column : columns) joined += (joined.empty() ? "" : " || '|' || ") + column;
            return "select sum(ora_hash(" + joined + ")) from " + table;
        }
        case ServerKind::Other: return "";
    }
    return "";
}

std::string TableLockStatement(ServerKind kind, const std::string& table) {
    return kind == ServerKind::Oracle ? "LOCK TABLE " + table + " IN SHARE ROW EXCLUSIVE MODE" : "";
}

std::string LockedCategoryQuery(ServerKind kind, const std::string& what, const std::string& table,
                                const std::string& categoryColumn, int64_t category) {
    const std::string where = " where " + categoryColumn + " = " + std::to_string(category);
    switch (kind) {
        case ServerKind::SqlServer: return "select " + what + " from " + table + " with (UPDLOCK, HOLDLOCK)" + where;
        case ServerKind::Oracle: return "select " + what + " from " + table + where;
        case ServerKind::MariaDB:
        case ServerKind::Other: break;
    }
    return "select " + what + " from " + table + where + " for update";
}

TextKeyForm TextKeyCondition(ServerKind kind, const std::string& column, std::size_t keys, bool bytes) {
    std::string list;
    for (std::size_t i = 0; i < keys; ++i) list += i ? ",?" : "?";
    // The plain list finds the rows by the key's index; MariaDB's binary
    // form then holds each to its bytes. SQL Server and Oracle compare the
    // column as it is: a key column's unique index holds one row for each
    // text its comparison tells apart, and the undo's proof before its
    // commit reads every key back byte for byte.
    if (kind == ServerKind::MariaDB && bytes)
        return {"(" + column + " in (" + list + ") and binary " + column + " in (" + list + "))", 2};
    return {"(" + column + " in (" + list + "))", 1};
}

std::string MeetsDocumentCondition() {
    // Written out here again rather than taken from the engine, so that a
    // fault in the engine's condition shows as a difference. A subquery of
    // the row rather than a join: read beside the documents a range of keys
    // at a time, a join would sort every document for each range.
    return "case when exists (select 1 from DocParam where tbl.ParamsCode = DocParam.Code and (UpdCost=1 or "
           "tbl.Type1<>12 or (tbl.Type1=12 and (tbl.FlagTrans<>0 or CancelAct<>0 or (StockAction<>0 and (UpdPrice=1 "
           "or (UpdOrder=0 and UpdOrdQ=0 and UpdQuant=0))))))) then 1 else 0 end";
}

std::string WholeSelect(const KeyedSelect& select) { return "select " + select.list + " from " + select.from; }

std::string RangeSelect(ServerKind kind, const KeyedSelect& select, bool after) {
    // From the last key read again, so that a key whose values repeat shows
    // at a range's edge as within a range: one row more than a range holds.
    const std::string where = after ? " where " + select.key + " >= ?" : "";
    const std::string order = " order by " + select.key;
    const std::string count = std::to_string(select.rowsPerRange + (after ? 1 : 0));
    switch (kind) {
        case ServerKind::MariaDB: return WholeSelect(select) + where + order + " limit " + count;
        case ServerKind::SqlServer: return "select top (" + count + ") " + select.list + " from " + select.from + where + order;
        case ServerKind::Oracle: return WholeSelect(select) + where + order + " fetch first " + count + " rows only";
        case ServerKind::Other: return "";
    }
    return "";
}

}  // namespace qor::qorvat::safety
