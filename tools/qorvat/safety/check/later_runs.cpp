#include "safety/check/later_runs.h"

namespace qor::qorvat::safety {

bool LaterRun::Touches(const std::string& table, const Category& expected, const Category& found) const {
    if (!steps) return true;
    const auto among = [&](int32_t category) {
        return category >= 0 && ((expected && *expected == category) || (found && *found == category));
    };
    for (const StatementStep& step : *steps) {
        if (!SameTable(step.table, table)) continue;
        // A statement whose categories its text does not tell (a change by
        // keys, a text of its own) may have written any row of its table.
        if (step.from < 0 && step.to < 0) return true;
        if (among(step.from) || among(step.to)) return true;
    }
    return false;
}

namespace {

std::optional<std::vector<StatementStep>> StepsOf(const JsonValue& record) {
    const JsonValue* statements = record.find("statements");
    if (!statements || !statements->isArray()) return std::nullopt;
    std::vector<StatementStep> steps;
    for (const JsonValue& statement : statements->array()) {
        const JsonValue* sql = statement.find("sql");
        if (!sql || !sql->isText()) return std::nullopt;
        steps.push_back(StepOf(sql->text()));
    }
    return steps;
}

}  // namespace

LaterRun LaterRunOf(const JournalRun& run, std::string described) {
    LaterRun later(std::move(described), StepsOf(run.record));
    later.number = run.number;
    return later;
}

}  // namespace qor::qorvat::safety
