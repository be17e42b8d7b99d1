#include "safety/read/row_digest.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "safety/snapshot/row_keys.h"

namespace qor::qorvat::safety {
namespace {

// The ODBC type codes, kept here so that the forms do not need the driver's headers.
enum SqlType : int16_t {
    kChar = 1, kNumeric = 2, kDecimal = 3, kInteger = 4, kSmallInt = 5, kFloat = 6, kReal = 7, kDouble = 8,
    kDate = 9, kTime = 10, kTimestamp = 11, kVarChar = 12, kTypeDate = 91, kTypeTime = 92, kTypeTimestamp = 93,
    kLongVarChar = -1, kBinary = -2, kVarBinary = -3, kLongVarBinary = -4, kBigInt = -5, kTinyInt = -6, kBit = -7,
    kWChar = -8, kWVarChar = -9, kWLongVarChar = -10, kServerTime2 = -154, kServerTimestampOffset = -155,
};

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool Contains(const std::string& text, const std::string& word) { return Lower(text).find(word) != std::string::npos; }

const char* WhyNotCovered(ColumnClass c) {
    switch (c) {
        case ColumnClass::LargeObject: return "a large object";
        case ColumnClass::RowVersion: return "a row version, which the server changes with every write";
        default: return "a type the digest has no explicit conversion for";
    }
}

std::string Replaced(std::string text, char what, const std::string& with) {
    std::string out;
    for (const char c : text) out += c == what ? with : std::string(1, c);
    return out;
}

// The column as text by its type; for the dialects that hash a column's own
// bytes (text and binary on SQL Server and Oracle) the column itself.
std::optional<std::string> TextForm(ServerKind kind, ColumnClass c, const std::string& column, const ColumnType& type) {
    switch (kind) {
        case ServerKind::MariaDB:
            switch (c) {
                case ColumnClass::Integer:
                case ColumnClass::Decimal:
                case ColumnClass::Float: return "cast(" + column + " as char)";
                case ColumnClass::Bit: return "cast(" + column + " + 0 as char)";
                // The bytes in the column's own character set, whatever the connection's.
                case ColumnClass::Text:
                case ColumnClass::Binary: return "hex(" + column + ")";
                // PAD_CHAR_TO_FULL_LENGTH pads a CHAR as it is read.
                case ColumnClass::FixedText: return "hex(rtrim(" + column + "))";
                case ColumnClass::Date: return "date_format(" + column + ", '%Y-%m-%d')";
                case ColumnClass::Time: return "time_format(" + column + ", '%H:%i:%s.%f')";
                case ColumnClass::Timestamp: return "date_format(" + column + ", '%Y-%m-%d %H:%i:%s.%f')";
                // A TIMESTAMP reads in the session's time zone: its seconds since the epoch do not.
                case ColumnClass::Instant: return "cast(unix_timestamp(" + column + ") as char)";
                default: return std::nullopt;
            }
        case ServerKind::SqlServer:
            switch (c) {
                case ColumnClass::Integer: return "convert(varchar(20), " + column + ")";
                case ColumnClass::Bit: return "convert(varchar(1), " + column + ")";
                case ColumnClass::Decimal: return "convert(varchar(50), " + column + ")";
                // Style 3: always 17 digits, never the session's rounding.
                case ColumnClass::Float: return "convert(varchar(30), " + column + ", 3)";
                case ColumnClass::Text:
                case ColumnClass::FixedText:
                case ColumnClass::Binary: return column;
                case ColumnClass::Date: return "convert(varchar(10), " + column + ", 23)";
                case ColumnClass::Time: return "convert(varchar(16), " + column + ", 114)";
                case ColumnClass::Timestamp: return "convert(varchar(27), " + column + ", 121)";
                case ColumnClass::Instant: return "convert(varchar(34), switchoffset(" + column + ", 0), 121)";
                default: return std::nullopt;
            }
        case ServerKind::Oracle:
            switch (c) {
                case ColumnClass::Integer:
                case ColumnClass::Bit:
                case ColumnClass::Decimal:
                case ColumnClass::Float: return "to_char(" + column + ", 'TM9', 'NLS_NUMERIC_CHARACTERS=''.,''')";
                case ColumnClass::Text:
                case ColumnClass::FixedText:
                case ColumnClass::Binary: return column;
                case ColumnClass::Date: return "to_char(" + column + ", 'YYYY-MM-DD')";
                case ColumnClass::Timestamp:
                    // An Oracle DATE has seconds but no fraction.
                    if (Lower(type.typeName) == "date") return "to_char(" + column + ", 'YYYY-MM-DD HH24:MI:SS')";
                    return "to_char(" + column + ", 'YYYY-MM-DD HH24:MI:SS.FF9')";
                case ColumnClass::Instant: return "to_char(sys_extract_utc(" + column + "), 'YYYY-MM-DD HH24:MI:SS.FF9')";
                default: return std::nullopt;
            }
        case ServerKind::Other: return std::nullopt;
    }
    return std::nullopt;
}

// MariaDB joins the columns, each as its length, ':' and its text, or N for
// NULL; CASE rather than concat's NULL, which its Oracle mode drops. The
// digest's 16 bytes, not its hex text: the driver hands bytes over as they
// are, where it converts every text to wide characters one cell at a time.
std::string MariaDbDigest(const std::vector<std::pair<std::string, std::string>>& columns) {
    if (columns.empty()) return "unhex(md5(''))";
    std::string joined;
    for (const auto& [column, text] : columns)
        joined += (joined.empty() ? "" : ", ") + std::string("case when ") + column + " is null then 'N' else concat(length(" +
                  text + "), ':', " + text + ") end";
    return "unhex(md5(concat_ws('|', " + joined + ")))";
}

// SQL Server and Oracle hash each column and then the hashes, N for NULL:
// joined texts could pass 8000 (SQL Server's HASHBYTES before 2016) or 4000
// bytes (Oracle's VARCHAR2). Past `perGroup` columns the hashes are hashed
// by groups first.
std::string HashedDigest(ServerKind kind, std::vector<std::string> hashes) {
    const bool oracle = kind == ServerKind::Oracle;
    const auto hash = [&](const std::string& of) {
        return oracle ? "rawtohex(standard_hash(" + of + ", 'MD5'))" : "convert(char(32), hashbytes('MD5', " + of + "), 2)";
    };
    const std::string join = oracle ? " || " : " + ";
    const std::size_t perGroup = oracle ? 120 : 240;
    if (hashes.empty()) return hash(oracle ? "'-'" : "''");
    do {
        std::vector<std::string> groups;
        for (std::size_t at = 0; at < hashes.size(); at += perGroup) {
            std::string joined;
            for (std::size_t i = at; i < std::min(hashes.size(), at + perGroup); ++i)
                joined += (i == at ? "" : join) + hashes[i];
            groups.push_back(hash(joined));
        }
        hashes = std::move(groups);
    } while (hashes.size() > 1);
    return hashes.front();
}

std::string ColumnHash(ServerKind kind, const std::string& text) {
    if (kind == ServerKind::Oracle) return "nvl(rawtohex(standard_hash(" + text + ", 'MD5')), 'N')";
    return "coalesce(convert(char(32), hashbytes('MD5', " + text + "), 2), 'N')";
}

}  // namespace

ColumnClass ClassOf(ServerKind kind, const ColumnType& column) {
    const std::string type = Lower(column.typeName);
    switch (column.sqlType) {
        case kBit: return ColumnClass::Bit;
        case kTinyInt:
        case kSmallInt:
        case kInteger:
        case kBigInt: return ColumnClass::Integer;
        case kDecimal:
        case kNumeric: return ColumnClass::Decimal;
        case kReal:
        case kFloat:
        case kDouble: return ColumnClass::Float;
        case kChar:
        case kWChar: return ColumnClass::FixedText;
        case kVarChar:
        case kWVarChar: return ColumnClass::Text;
        case kBinary:
        case kVarBinary:
            if (kind == ServerKind::SqlServer && (type == "timestamp" || type == "rowversion")) return ColumnClass::RowVersion;
            if (kind == ServerKind::MariaDB && type == "bit") return ColumnClass::Bit;
            return ColumnClass::Binary;
        case kLongVarChar:
        case kWLongVarChar:
        case kLongVarBinary: return ColumnClass::LargeObject;
        case kDate:
        case kTypeDate: return ColumnClass::Date;
        case kTime:
        case kTypeTime:
        case kServerTime2: return ColumnClass::Time;
        case kTimestamp:
        case kTypeTimestamp:
            if (kind == ServerKind::MariaDB && type == "timestamp") return ColumnClass::Instant;
            if (kind == ServerKind::Oracle && Contains(type, "time zone")) return ColumnClass::Instant;
            return ColumnClass::Timestamp;
        case kServerTimestampOffset: return ColumnClass::Instant;
        default:
            if (kind == ServerKind::Oracle && (Contains(type, "lob") || type == "long" || type == "long raw"))
                return ColumnClass::LargeObject;
            return ColumnClass::Unknown;
    }
}

bool IsWholeNumberColumn(ServerKind kind, const ColumnType& column) {
    const ColumnClass c = ClassOf(kind, column);
    return c == ColumnClass::Integer || (c == ColumnClass::Decimal && column.scale == 0 && kind == ServerKind::Oracle);
}

bool HasWholeKeys(ServerKind kind, const std::vector<ColumnType>& columns, const std::string& keyColumn) {
    for (const ColumnType& column : columns)
        if (SameColumnName(column.name, keyColumn)) return IsWholeNumberColumn(kind, column);
    return false;
}

std::string QuotedName(ServerKind kind, const std::string& name) {
    switch (kind) {
        case ServerKind::MariaDB: return "`" + Replaced(name, '`', "``") + "`";
        case ServerKind::SqlServer: return "[" + Replaced(name, ']', "]]") + "]";
        default: return "\"" + Replaced(name, '"', "\"\"") + "\"";
    }
}

RowDigestPlan PlanRowDigest(ServerKind kind, const std::vector<ColumnType>& columns, const std::string& keyColumn,
                            const std::string& categoryColumn, const std::vector<std::string>& leftOut) {
    RowDigestPlan plan;
    std::vector<std::pair<std::string, std::string>> texts;
    for (const ColumnType& column : columns) {
        if (SameColumnName(column.name, keyColumn) || SameColumnName(column.name, categoryColumn)) continue;
        if (std::any_of(leftOut.begin(), leftOut.end(), [&](const std::string& n) { return SameColumnName(n, column.name); }))
            continue;
        const ColumnClass c = ClassOf(kind, column);
        const std::string quoted = QuotedName(kind, column.name);
        const std::optional<std::string> text = TextForm(kind, c, quoted, column);
        if (!text) {
            plan.notCovered.push_back(column.name + " (" + WhyNotCovered(c) + ")");
            continue;
        }
        plan.covered.push_back(column.name);
        texts.emplace_back(quoted, *text);
    }
    switch (kind) {
        case ServerKind::MariaDB: plan.expression = MariaDbDigest(texts); break;
        case ServerKind::SqlServer:
        case ServerKind::Oracle: {
            std::vector<std::string> hashes;
            for (const auto& [column, text] : texts) hashes.push_back(ColumnHash(kind, text));
            plan.expression = HashedDigest(kind, std::move(hashes));
            break;
        }
        case ServerKind::Other: break;
    }
    return plan;
}

}  // namespace qor::qorvat::safety
