/*
 * Chooses the SQL expressions that bring columns out of MariaDB, SQL Server and Oracle as text or
 * bytes that do not shift with session settings. ClassOf sorts the driver's type code and the
 * server's type name into a class, and the form functions turn that class and a quoted column name
 * into an expression. Large objects go another way: the answer to HashRightsQuery passes through
 * HashRightsOf to LargeObjectHash, which gives no expression where the server cannot hash them.
 * Nothing here runs a query or keeps state.
 */
#include "safety/read/column_forms.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "safety/snapshot/row_keys.h"

namespace qor::qorvat::safety {
namespace {

// The ODBC type codes, kept here so that the forms do not need the driver's headers.
enum SqlType : int16_t {
    kChar = 1, kNumeric = 2, kDecimal = 3, kInteger = 4, kSmallInt = 5, kFloat = 6, kReal = 7, kDouble = 8,
    // Dates and times have two sets of codes, the older 9 to 11 and the newer 91 to 93. ClassOf
    // takes both, so it does not matter which one a driver reports.
    kDate = 9, kTime = 10, kTimestamp = 11, kVarChar = 12, kTypeDate = 91, kTypeTime = 92, kTypeTimestamp = 93,
    kIntervalFirst = 101, kIntervalLast = 113,
    kLongVarChar = -1, kBinary = -2, kVarBinary = -3, kLongVarBinary = -4, kBigInt = -5, kTinyInt = -6, kBit = -7,
    kWChar = -8, kWVarChar = -9, kWLongVarChar = -10, kServerXml = -152, kServerTime2 = -154,
    kServerTimestampOffset = -155,
};

std::string Lower(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Only the text is lowered, so the word must be given in lower case.
bool Contains(const std::string& text, const std::string& word) { return Lower(text).find(word) != std::string::npos; }

std::string Replaced(const std::string& text, char what, const std::string& with) {
    std::string out;
    for (const char c : text) out += c == what ? with : std::string(1, c);
    return out;
}

// Hex keeps texts and bytes apart from any conversion on the connection: "AB" is read as 4142. A
// class without a case here gives nullopt, and the caller must deal with it.
std::optional<std::string> MariaDbForm(ColumnClass c, const std::string& column) {
    switch (c) {
        case ColumnClass::Integer:
        case ColumnClass::Decimal: return "cast(" + column + " as char)";
        // A FLOAT's own text keeps six digits; as a double it is exact, and
        // a double's text is the shortest that reads back the same.
        case ColumnClass::Float: return "cast(cast(" + column + " as double) as char)";
        // Adding 0 turns the bit string into a number first, so b'101' is read as the text 5 and
        // not as a raw byte.
        case ColumnClass::Bit: return "cast(" + column + " + 0 as char)";
        // The bytes in the column's own character set, whatever the connection's.
        case ColumnClass::Text:
        case ColumnClass::Binary: return "hex(" + column + ")";
        // PAD_CHAR_TO_FULL_LENGTH pads a CHAR as it is read.
        case ColumnClass::FixedText: return "hex(rtrim(" + column + "))";
        case ColumnClass::Date: return "date_format(" + column + ", '%Y-%m-%d')";
        // %H keeps the sign and the hours past 24 of a TIME.
        case ColumnClass::Time: return "time_format(" + column + ", '%H:%i:%s.%f')";
        case ColumnClass::Timestamp: return "date_format(" + column + ", '%Y-%m-%d %H:%i:%s.%f')";
        // A TIMESTAMP reads in the session's time zone: its seconds since the epoch do not.
        case ColumnClass::Instant: return "cast(unix_timestamp(" + column + ") as char)";
        default: return std::nullopt;
    }
}

// Each convert names its length, because a varchar without one is cut at 30 characters. The styles
// are fixed, so the session's date format does not change the text.
std::optional<std::string> SqlServerForm(ColumnClass c, const std::string& column, const ColumnType& type) {
    switch (c) {
        case ColumnClass::Integer: return "convert(varchar(20), " + column + ")";
        case ColumnClass::Bit: return "convert(varchar(1), " + column + ")";
        case ColumnClass::Decimal: return "convert(varchar(50), " + column + ")";
        // Style 2: every one of the four decimals; style 0 keeps two.
        case ColumnClass::Money: return "convert(varchar(30), " + column + ", 2)";
        // The float's own bytes: style 3, the exact text, came only with 2016.
        case ColumnClass::Float:
            // The length must fit the type: a real has 4 bytes and the other floats 8.
            // FloatTextOfBytes tells the two apart by the same lengths.
            return "convert(binary(" + std::string(Lower(type.typeName) == "real" ? "4" : "8") + "), " + column + ")";
        case ColumnClass::Text:
        case ColumnClass::FixedText:
        case ColumnClass::Binary: return column;
        case ColumnClass::Date: return "convert(varchar(10), " + column + ", 23)";
        // Style 121 keeps all seven digits of the fraction; 114 keeps milliseconds.
        case ColumnClass::Time: return "convert(varchar(16), " + column + ", 121)";
        case ColumnClass::Timestamp: return "convert(varchar(27), " + column + ", 121)";
        // With the offset it was written with: one instant at +02:00 and at
        // +00:00 are two values the column holds apart.
        case ColumnClass::ZonedTime: return "convert(varchar(34), " + column + ", 121)";
        default: return std::nullopt;
    }
}

// The type name is needed beside the class, since Oracle's binary floats, FLOAT, DATE and
// TIMESTAMP share classes but need different expressions.
std::optional<std::string> OracleForm(ColumnClass c, const std::string& column, const ColumnType& type) {
    const std::string name = Lower(type.typeName);
    switch (c) {
        case ColumnClass::Integer:
        case ColumnClass::Bit:
        // The NLS argument fixes the decimal point, so 24.5 does not become 24,5 in a session with
        // other settings. The doubled quotes are how a quote is written inside an SQL text.
        case ColumnClass::Decimal: return "to_char(" + column + ", 'TM9', 'NLS_NUMERIC_CHARACTERS=''.,''')";
        case ColumnClass::Float:
            // The binary floats as their bytes; FLOAT(n) is a decimal NUMBER.
            if (name == "binary_double") return "rawtohex(utl_raw.cast_from_binary_double(" + column + "))";
            if (name == "binary_float") return "rawtohex(utl_raw.cast_from_binary_float(" + column + "))";
            return "to_char(" + column + ", 'TM9', 'NLS_NUMERIC_CHARACTERS=''.,''')";
        case ColumnClass::Text:
        case ColumnClass::FixedText:
        case ColumnClass::Binary: return column;
        case ColumnClass::Date: return "to_char(" + column + ", 'SYYYY-MM-DD')";
        case ColumnClass::Timestamp:
            // An Oracle DATE has seconds but no fraction; S keeps a year before Christ apart.
            if (name == "date") return "to_char(" + column + ", 'SYYYY-MM-DD HH24:MI:SS')";
            return "to_char(" + column + ", 'SYYYY-MM-DD HH24:MI:SS.FF9')";
        // WITH LOCAL TIME ZONE: stored as one instant, read in the session's zone.
        case ColumnClass::Instant: return "to_char(sys_extract_utc(" + column + "), 'SYYYY-MM-DD HH24:MI:SS.FF9')";
        // WITH TIME ZONE: the instant, and the zone it was written in (region or offset).
        case ColumnClass::ZonedTime:
            // Both parts are needed: the UTC instant orders and equates moments, and the zone
            // after it keeps apart two values written in different zones at the same moment.
            return "to_char(sys_extract_utc(" + column + "), 'SYYYY-MM-DD HH24:MI:SS.FF9') || ' ' || to_char(" +
                   column + ", 'TZR')";
        case ColumnClass::Interval: return "to_char(" + column + ")";
        default: return std::nullopt;
    }
}

}  // namespace

// The type code decides first, and the name is asked only where one code covers types that need
// different forms. A code that is not listed ends as Unknown, except for Oracle's large objects,
// which are known by name.
ColumnClass ClassOf(ServerKind kind, const ColumnType& column) {
    const std::string type = Lower(column.typeName);
    if (column.sqlType >= kIntervalFirst && column.sqlType <= kIntervalLast) return ColumnClass::Interval;
    switch (column.sqlType) {
        case kBit: return ColumnClass::Bit;
        case kTinyInt:
        case kSmallInt:
        case kInteger:
        case kBigInt: return ColumnClass::Integer;
        case kDecimal:
        case kNumeric:
            // Money arrives with a decimal's code, but its conversion to text needs a style, so it
            // has a class of its own.
            if (kind == ServerKind::SqlServer && (type == "money" || type == "smallmoney")) return ColumnClass::Money;
            return ColumnClass::Decimal;
        case kReal:
        case kFloat:
        case kDouble: return ColumnClass::Float;
        case kChar:
        case kWChar: return ColumnClass::FixedText;
        case kVarChar:
        case kWVarChar:
            // A (n)varchar(max), width 0, is past HASHBYTES's 8000 bytes before 2016.
            if (kind == ServerKind::SqlServer && column.size == 0u) return ColumnClass::LargeObject;
            return ColumnClass::Text;
        case kBinary:
        case kVarBinary:
            // On SQL Server a timestamp is a row version, a binary counter and not a time. It has
            // to be told apart here, before the general binary case.
            if (kind == ServerKind::SqlServer && (type == "timestamp" || type == "rowversion")) return ColumnClass::RowVersion;
            if (kind == ServerKind::SqlServer && column.sqlType == kVarBinary && column.size == 0u)
                return ColumnClass::LargeObject;
            // MariaDB bit columns reported with a binary code are sent to the numeric form and not
            // to hex.
            if (kind == ServerKind::MariaDB && type == "bit") return ColumnClass::Bit;
            return ColumnClass::Binary;
        case kLongVarChar:
        case kWLongVarChar:
        case kLongVarBinary:
        case kServerXml: return ColumnClass::LargeObject;
        case kDate:
        case kTypeDate: return ColumnClass::Date;
        case kTime:
        case kTypeTime:
        case kServerTime2: return ColumnClass::Time;
        case kTimestamp:
        case kTypeTimestamp:
            if (kind == ServerKind::MariaDB && type == "timestamp") return ColumnClass::Instant;
            // The local form must be tested first, because "timestamp with local time zone" also
            // contains "time zone" and would otherwise be taken for ZonedTime.
            if (kind == ServerKind::Oracle && Contains(type, "local time zone")) return ColumnClass::Instant;
            if (kind == ServerKind::Oracle && Contains(type, "time zone")) return ColumnClass::ZonedTime;
            return ColumnClass::Timestamp;
        case kServerTimestampOffset: return ColumnClass::ZonedTime;
        default:
            if (kind == ServerKind::Oracle && (Contains(type, "lob") || type == "long" || type == "long raw"))
                return ColumnClass::LargeObject;
            return ColumnClass::Unknown;
    }
}

// Oracle's whole numbers are NUMBER columns with scale 0 and are reported as decimals, so
// NUMBER(10,0) counts. A decimal(10,0) on the other servers does not.
bool IsWholeNumberColumn(ServerKind kind, const ColumnType& column) {
    const ColumnClass c = ClassOf(kind, column);
    return c == ColumnClass::Integer || (c == ColumnClass::Decimal && column.scale == 0 && kind == ServerKind::Oracle);
}

// Column names are matched by SameColumnName. A key column that is not in the list gives false,
// the same as one that is not a whole number.
bool HasWholeKeys(ServerKind kind, const std::vector<ColumnType>& columns, const std::string& keyColumn) {
    for (const ColumnType& column : columns)
        if (SameColumnName(column.name, keyColumn)) return IsWholeNumberColumn(kind, column);
    return false;
}

// Doubling the closing quote keeps a name in one piece: on SQL Server a]b becomes [a]]b]. An
// opening [ needs no doubling.
std::string QuotedName(ServerKind kind, const std::string& name) {
    switch (kind) {
        case ServerKind::MariaDB: return "`" + Replaced(name, '`', "``") + "`";
        case ServerKind::SqlServer: return "[" + Replaced(name, ']', "]]") + "]";
        default: return "\"" + Replaced(name, '"', "\"\"") + "\"";
    }
}

// column goes into the SQL as it stands, so it must be quoted already, for instance by QuotedName.
// Without a value there is no exact form for this class on this server.
std::optional<std::string> ExactForm(ServerKind kind, ColumnClass c, const std::string& column, const ColumnType& type) {
    switch (kind) {
        case ServerKind::MariaDB: return MariaDbForm(c, column);
        case ServerKind::SqlServer: return SqlServerForm(c, column, type);
        case ServerKind::Oracle: return OracleForm(c, column, type);
        case ServerKind::Other: return std::nullopt;
    }
    return std::nullopt;
}

// Differs from ExactForm only in the cases listed and falls through to it for the rest. Texts or
// hashes of the two forms must not be compared with each other: money of 1.2345 is 1.2345 there
// and 1.23 here.
std::optional<std::string> Format3Form(ServerKind kind, ColumnClass c, const std::string& column,
                                       const ColumnType& type) {
    const std::string name = Lower(type.typeName);
    switch (kind) {
        case ServerKind::MariaDB:
            if (c == ColumnClass::Float) return "cast(" + column + " as char)";
            break;
        case ServerKind::SqlServer:
            if (c == ColumnClass::Float) return "convert(varchar(30), " + column + ", 3)";
            if (c == ColumnClass::Money) return "convert(varchar(50), " + column + ")";
            if (c == ColumnClass::Time) return "convert(varchar(16), " + column + ", 114)";
            // Moving to offset 0 drops the offset as written, so 10:00 +02:00 and 08:00 +00:00
            // give the same text here and two different ones in ExactForm.
            if (c == ColumnClass::ZonedTime) return "convert(varchar(34), switchoffset(" + column + ", 0), 121)";
            break;
        case ServerKind::Oracle:
            if (c == ColumnClass::Float) return "to_char(" + column + ", 'TM9', 'NLS_NUMERIC_CHARACTERS=''.,''')";
            if (c == ColumnClass::Date) return "to_char(" + column + ", 'YYYY-MM-DD')";
            if (c == ColumnClass::Timestamp)
                return "to_char(" + column + (name == "date" ? ", 'YYYY-MM-DD HH24:MI:SS')" : ", 'YYYY-MM-DD HH24:MI:SS.FF9')");
            if (c == ColumnClass::Instant || c == ColumnClass::ZonedTime)
                return "to_char(sys_extract_utc(" + column + "), 'YYYY-MM-DD HH24:MI:SS.FF9')";
            // Returned at once, because falling through would give the interval the form that
            // OracleForm has for it.
            if (c == ColumnClass::Interval) return std::nullopt;
            break;
        case ServerKind::Other: break;
    }
    return ExactForm(kind, c, column, type);
}

// The query yields one number, which HashRightsOf reads. An empty text means there is nothing to
// ask, as for MariaDB.
std::string HashRightsQuery(ServerKind kind) {
    switch (kind) {
        // Null before 2012, which is before 2016 too.
        case ServerKind::SqlServer: return "select coalesce(convert(int, serverproperty('ProductMajorVersion')), 0)";
        // ALL_PROCEDURES lists what the user may execute, through a grant or a role.
        case ServerKind::Oracle:
            return "select count(*) from all_procedures where owner = 'SYS' and object_name = 'DBMS_CRYPTO' and "
                   "procedure_name = 'HASH'";
        default: return "";
    }
}

// MariaDB needs no answer and ignores the one given. For the others the meaning of the number
// depends on the server: a major version for SQL Server, a count of procedures for Oracle.
HashRights HashRightsOf(ServerKind kind, const std::string& answer) {
    if (kind == ServerKind::MariaDB) return {true};
    int number = 0;
    const auto [end, error] = std::from_chars(answer.data(), answer.data() + answer.size(), number);
    // The whole answer must be a number that fits an int. An empty answer, "16.0" or one with a
    // trailing blank gives the default rights.
    if (error != std::errc() || end != answer.data() + answer.size()) return {};
    switch (kind) {
        // 13 is the major version of SQL Server 2016, the first whose HASHBYTES takes more than
        // 8000 bytes.
        case ServerKind::SqlServer: return {number >= 13};
        case ServerKind::Oracle: return {number > 0};
        default: return {};
    }
}

// The result is an expression that yields the MD5 as 32 hex digits. MariaDB writes them in lower
// case, SQL Server and Oracle in upper case, which matters when the texts are compared across
// servers.
std::optional<std::string> LargeObjectHash(ServerKind kind, const std::string& column, const ColumnType& type,
                                           const HashRights& rights) {
    const std::string name = Lower(type.typeName);
    switch (kind) {
        case ServerKind::MariaDB: return "md5(" + column + ")";
        case ServerKind::SqlServer: {
            if (!rights.largeObjects) return std::nullopt;
            // The old types and xml, which HASHBYTES takes in none of their own forms.
            const std::string of = name == "text"                      ? "convert(varchar(max), " + column + ")"
                                   : name == "ntext" || name == "xml" ? "convert(nvarchar(max), " + column + ")"
                                   : name == "image"                   ? "convert(varbinary(max), " + column + ")"
                                                                       : column;
            // Style 2 writes the hex digits without a leading 0x, so the hash fits char(32)
            // exactly.
            return "convert(char(32), hashbytes('MD5', " + of + "), 2)";
        }
        case ServerKind::Oracle:
            // 2 is DBMS_CRYPTO.HASH_MD5, which SQL cannot name; the hash of a
            // NULL is not asked for, so that it stays NULL.
            if (!rights.largeObjects || (name != "clob" && name != "blob")) return std::nullopt;
            return "case when " + column + " is null then null else rawtohex(dbms_crypto.hash(" + column + ", 2)) end";
        default: return std::nullopt;
    }
}

// Gives the reason to show once LargeObjectHash has returned nothing. It does not look at the
// rights itself, so for a clob or blob the text is true only when they are lacking.
std::string WhyLargeObjectNotHashed(ServerKind kind, const ColumnType& type) {
    const std::string name = Lower(type.typeName);
    switch (kind) {
        case ServerKind::SqlServer: return "a large object, which HASHBYTES takes whole only from SQL Server 2016 on";
        case ServerKind::Oracle:
            if (name == "long" || name == "long raw") return "a LONG, which no function of the server hashes";
            if (name == "nclob") return "an NCLOB, which DBMS_CRYPTO.HASH has no form for";
            if (name == "clob" || name == "blob") return "a large object, and no right to execute DBMS_CRYPTO.HASH";
            return "a large object the server cannot hash";
        default: return "a large object";
    }
}

// For reading a column's value and not for hashing it. Classes that the driver already hands over
// exactly are selected by their bare name, and the others go through ExactForm.
CellForm FullReadForm(ServerKind kind, const ColumnType& type) {
    const std::string quoted = QuotedName(kind, type.name);
    const ColumnClass c = ClassOf(kind, type);
    switch (c) {
        // A text is the driver's own, a whole number the driver's integer: both exact as read.
        case ColumnClass::Integer:
        case ColumnClass::Bit:
        case ColumnClass::Text:
        case ColumnClass::FixedText:
        case ColumnClass::Binary:
        case ColumnClass::LargeObject:
        case ColumnClass::RowVersion:
        case ColumnClass::Unknown: return {quoted};
        default: break;
    }
    const std::optional<std::string> form = ExactForm(kind, c, quoted, type);
    // Without an exact form, as for an interval on MariaDB, the column is still read, just as the
    // driver gives it.
    if (!form) return {quoted};
    const bool bytes = c == ColumnClass::Float && form->find("binary") != std::string::npos;
    return {*form, bytes};
}

// Takes the hex of a float's bytes, highest byte first: 41C00000 gives 24 and 3FF8000000000000
// gives 1.5. Both letter cases are accepted.
std::optional<std::string> FloatTextOfBytes(const std::string& hex) {
    // Eight digits are a 4-byte float and sixteen a double. Other lengths are refused, so an empty
    // text or one with a leading 0x gives no value.
    if (hex.size() != 8 && hex.size() != 16) return std::nullopt;
    uint64_t bits = 0;
    for (const char h : hex) {
        const int digit = std::isdigit(static_cast<unsigned char>(h)) ? h - '0'
                          : (h >= 'A' && h <= 'F')                     ? h - 'A' + 10
                          : (h >= 'a' && h <= 'f')                     ? h - 'a' + 10
                                                                       : -1;
        if (digit < 0) return std::nullopt;
        // Building the number by shifts makes the result independent of the byte order of the
        // machine this runs on.
        bits = bits << 4 | static_cast<uint64_t>(digit);
    }
    char text[40];
    std::to_chars_result done{};
    if (hex.size() == 8) {
        // A float must be copied from a 32-bit number and printed as a float. Printed as a double,
        // 0.1 would show digits that the column never held.
        const auto narrow = static_cast<uint32_t>(bits);
        float value = 0;
        // memcpy reads the bits as a float without breaking the aliasing rules, which a pointer
        // cast would do.
        std::memcpy(&value, &narrow, sizeof value);
        done = std::to_chars(text, text + sizeof text, value);
    } else {
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        done = std::to_chars(text, text + sizeof text, value);
    }
    // to_chars writes no closing zero, so the length comes from done.ptr. The shortest text of a
    // double is well under the 40 characters of the buffer.
    return std::string(text, done.ptr);
}

}  // namespace qor::qorvat::safety
