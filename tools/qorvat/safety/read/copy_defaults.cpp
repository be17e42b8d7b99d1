/*
 * ReadCopyDefaults runs two catalogue queries, turns their rows into CatalogueColumn entries and
 * trigger bodies, and passes both to JudgeCopyColumns, which queries nothing itself. The judge
 * puts each column it does not skip in one of two places: copyDefaults, with a literal to compare,
 * or notCovered, with a reason. Doubt goes to notCovered, so a trigger that merely mentions a
 * column is enough to keep it out of the comparison. The query texts differ by server kind but
 * give their result columns in one order, because the reader takes them by position.
 */
#include "safety/read/copy_defaults.h"

#include <algorithm>
#include <cctype>

#include "safety/read/table_reader.h"
#include "safety/snapshot/copy_default.h"
#include "standin/standin_data_set.h"

namespace qor::qorvat::safety {
namespace {

// The dot and the colon are not name parts, so NEW.col and :new.col both count as naming col. The
// cast is needed because isalnum is undefined for a negative char.
bool IsNamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#'; }

// Whether the text names the column as a word, in any letter case: a
// trigger that names it may set it (NEW.col, :new.col, set col = ...).
bool Names(const std::string& text, const std::string& column) {
    std::string lower = text, name = column;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The search goes on past a hit inside a longer name. With column qty and the text "old_qty =
    // new.qty", the first hit follows an underscore and is refused, the second follows a dot and
    // ends the text, so it counts.
    for (std::size_t at = lower.find(name); at != std::string::npos; at = lower.find(name, at + 1)) {
        const bool before = at == 0 || !IsNamePart(lower[at - 1]);
        const bool after = at + name.size() == lower.size() || !IsNamePart(lower[at + name.size()]);
        if (before && after) return true;
    }
    return false;
}

bool Among(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameColumnName(n, name); });
}

std::string Quoted(const std::string& table) { return "'" + table + "'"; }

}  // namespace

std::string ColumnDefaultsQuery(ServerKind kind, const std::string& table) {
    switch (kind) {
        case ServerKind::MariaDB:
            // A non-empty EXTRA of whatever kind marks the column as server-made, so a column with
            // some other attribute there is reported as not covered rather than compared.
            return "select COLUMN_NAME, COLUMN_DEFAULT, case when IS_NULLABLE = 'YES' then 1 else 0 end, "
                   "case when EXTRA = '' then 0 else 1 end from information_schema.COLUMNS "
                   "where TABLE_SCHEMA = database() and TABLE_NAME = " + Quoted(table);
        case ServerKind::SqlServer:
            // The last case of the flag catches a column that has a default object but no row in
            // sys.default_constraints. Its definition comes back NULL, and without the flag a
            // nullable column would pass for one with no default and be expected to hold NULL.
            return "select c.name, d.definition, convert(int, c.is_nullable), case when c.is_identity = 1 or "
                   "c.is_computed = 1 or t.name in ('timestamp', 'rowversion') or (c.default_object_id <> 0 and "
                   "d.object_id is null) then 1 else 0 end from sys.columns c join sys.types t on t.user_type_id = "
                   "c.user_type_id left join sys.default_constraints d on d.object_id = c.default_object_id "
                   "where c.object_id = object_id(N" + Quoted(table) + ")";
        case ServerKind::Oracle:
            return "select column_name, data_default, case nullable when 'Y' then 1 else 0 end, case when "
                   "virtual_column = 'YES' or identity_column = 'YES' then 1 else 0 end from all_tab_cols "
                   "where owner = sys_context('USERENV', 'CURRENT_SCHEMA') and table_name = upper(" + Quoted(table) +
                   ") and hidden_column = 'NO'";
        case ServerKind::Other: return "";
    }
    return "";
}

// Gives text for the same three kinds as ColumnDefaultsQuery and an empty string for Other;
// ReadCopyDefaults tests only the first query for emptiness, so the two must stay in step.
std::string InsertTriggersQuery(ServerKind kind, const std::string& table) {
    switch (kind) {
        case ServerKind::MariaDB:
            return "select ACTION_STATEMENT from information_schema.TRIGGERS where EVENT_OBJECT_SCHEMA = database() "
                   "and EVENT_OBJECT_TABLE = " + Quoted(table) + " and EVENT_MANIPULATION = 'INSERT'";
        case ServerKind::SqlServer:
            return "select m.definition from sys.triggers tr join sys.sql_modules m on m.object_id = tr.object_id "
                   "join sys.trigger_events e on e.object_id = tr.object_id where tr.parent_id = object_id(N" +
                   Quoted(table) + ") and e.type_desc = 'INSERT'";
        case ServerKind::Oracle:
            // One Oracle trigger can list several events, as in INSERT OR UPDATE, hence the
            // pattern instead of an equality.
            return "select trigger_body from all_triggers where table_owner = sys_context('USERENV', "
                   "'CURRENT_SCHEMA') and table_name = upper(" + Quoted(table) + ") and triggering_event like "
                   "'%INSERT%'";
        case ServerKind::Other: return "";
    }
    return "";
}

// Entries are appended to notCovered, so a second call on the same table would list its columns
// twice.
void JudgeCopyColumns(TableRows& table, const std::vector<CatalogueColumn>& catalogue,
                      const std::vector<std::string>& insertTriggers, const std::vector<std::string>& leftOut) {
    const std::vector<std::string> copied = CopiedColumns(table.table);
    for (const ColumnType& column : table.columns) {
        const std::string& name = column.name;
        // The key and the category are the copy's own, and checked as such.
        if (SameColumnName(name, table.keyColumn) || SameColumnName(name, table.categoryColumn) || Among(copied, name))
            continue;
        const auto notCovered = [&](const std::string& why) { table.notCovered.push_back(NotCoveredOnCopies(name, why)); };
        const auto found = std::find_if(catalogue.begin(), catalogue.end(),
                                        [&](const CatalogueColumn& c) { return SameColumnName(c.name, name); });
        // The first reason that fits is the one reported. The test for a missing catalogue entry
        // must come before the branches that dereference found.
        if (Among(leftOut, name)) notCovered(kLeftOutOnCopies);
        else if (found == catalogue.end()) notCovered("the server's catalogue does not show its default");
        else if (found->serverMade) notCovered("the server makes its value (an identity, a computed column, one set on update)");
        else if (std::any_of(insertTriggers.begin(), insertTriggers.end(),
                             [&](const std::string& body) { return Names(body, name); }))
            notCovered("a trigger on insert may set it");
        else if (!found->definition && !found->nullable) notCovered("it has no default");
        else {
            // A nullable column without a default gets NULL.
            const std::optional<Cell> literal = found->definition ? LiteralDefault(*found->definition) : Cell();
            // Two levels of optional are at work: an empty outer one means the default is no
            // literal, an empty inner one means the literal is NULL. NULL skips the test of the
            // type's form and is stored for a column of whatever type; a default of 0 is stored
            // only if DefaultFormOf gives a form for the column.
            if (!literal) notCovered("its default is an expression: " + *found->definition);
            else if (*literal && DefaultFormOf(column) == DefaultForm::None)
                notCovered("its type " + column.typeName + " has no exact literal to set beside it");
            else table.copyDefaults[name] = *literal;
        }
    }
}

// Both reads come before the judging, so a query that throws leaves the table's copyDefaults and
// notCovered as they were.
void ReadCopyDefaults(standin::StandinSession& session, ServerKind kind, TableRows& table,
                      const std::vector<std::string>& leftOut) {
    const std::string columnsQuery = ColumnDefaultsQuery(kind, table.table);
    std::vector<CatalogueColumn> catalogue;
    std::vector<std::string> triggers;
    // With no query for the server kind the catalogue stays empty, and each column judged ends up
    // in notCovered.
    if (!columnsQuery.empty()) {
        // The flags are compared as text: only "1" is true, and NULL counts as false.
        const auto number = [](const Value& v) { return CellOfValue(v).value_or("0") == "1"; };
        // Each result held while its rows are walked.
        const auto columns = session.Query(columnsQuery);
        for (const auto& row : columns->rows())
            catalogue.push_back({CellOfValue(row.at(0)).value_or(""), CellOfValue(row.at(1)), number(row.at(2)),
                                 number(row.at(3))});
        const auto bodies = session.Query(InsertTriggersQuery(kind, table.table));
        for (const auto& row : bodies->rows())
            if (const Cell body = CellOfValue(row.at(0))) triggers.push_back(*body);
    }
    JudgeCopyColumns(table, catalogue, triggers, leftOut);
}

}  // namespace qor::qorvat::safety
