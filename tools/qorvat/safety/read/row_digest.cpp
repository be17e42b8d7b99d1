#include "safety/read/row_digest.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "safety/snapshot/row_keys.h"

namespace qor::qorvat::safety {
namespace {

const char* WhyNotCovered(ColumnClass c) {
    switch (c) {
        case ColumnClass::LargeObject: return "a large object";
        case ColumnClass::RowVersion: return "a row version, which the server changes with every write";
        default: return "a type the digest has no explicit conversion for";
    }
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

const ColumnCoverage* RecordOf(const DigestRules& rules, const std::string& column) {
    if (!rules.recorded) return nullptr;
    for (const ColumnCoverage& c : *rules.recorded)
        if (SameColumnName(c.column, column)) return &c;
    return nullptr;
}

}  // namespace

RowDigestPlan PlanRowDigest(ServerKind kind, const std::vector<ColumnType>& columns, const std::string& keyColumn,
                            const std::string& categoryColumn, const std::vector<std::string>& leftOut,
                            const DigestRules& rules) {
    RowDigestPlan plan;
    std::vector<std::pair<std::string, std::string>> texts;
    for (const ColumnType& column : columns) {
        if (SameColumnName(column.name, keyColumn) || SameColumnName(column.name, categoryColumn)) continue;
        if (std::any_of(leftOut.begin(), leftOut.end(), [&](const std::string& n) { return SameColumnName(n, column.name); }))
            continue;
        const ColumnClass c = ClassOf(kind, column);
        const std::string quoted = QuotedName(kind, column.name);
        std::optional<std::string> text;
        std::string why = WhyNotCovered(c);
        Coverage how = Coverage::Form;
        const ColumnCoverage* const recorded = RecordOf(rules, column.name);
        if (rules.formsOf < 4) {
            text = Format3Form(kind, c, quoted, column);
        } else if (recorded && recorded->how == Coverage::None) {
            why = "not covered when the snapshot was taken";
        } else if (recorded ? recorded->how == Coverage::Hash : c == ColumnClass::LargeObject) {
            // A large object apart, as its own hash: joined into the row's
            // text it passes MariaDB's max_allowed_packet and the whole
            // digest becomes NULL, or HASHBYTES's 8000 bytes before 2016.
            // As the snapshot hashed it, the right is taken as granted.
            text = LargeObjectHash(kind, quoted, column, recorded ? HashRights{true} : rules.rights);
            how = Coverage::Hash;
            if (c == ColumnClass::LargeObject) why = WhyLargeObjectNotHashed(kind, column);
        } else {
            text = ExactForm(kind, c, quoted, column);
        }
        if (!text) {
            plan.notCovered.push_back(column.name + " (" + why + ")");
            plan.coverage.push_back({column.name, Coverage::None});
            continue;
        }
        plan.covered.push_back(column.name);
        plan.coverage.push_back({column.name, how});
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
