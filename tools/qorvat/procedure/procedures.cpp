#include "procedure/procedures.h"

#include "base/terminal_text.h"
#include "dialogs/rate_messages.h"
#include "dialogs/rate_rules.h"
#include "dialogs/unit_of_work.h"
#include "engine/category_switch.h"
#include "engine/error_contexts.h"
#include "engine/statuses.h"
#include "engine/tax_transfer.h"
#include "items/item_messages.h"
#include "items/item_queries.h"
#include "items/item_selection.h"
#include "items/item_statements.h"

namespace qor::qorvat {
namespace {

// The dialogs' own texts for what they refuse and report.
using dialogs::message::kNoOldRatesCategory;
using dialogs::message::kNoRateGiven;
using dialogs::message::kWrongRate;
using items::message::kInvalidCategory;
using items::message::kMixedCategories;
using items::message::kReadProblem;
constexpr const char* kChooseOtherCategory = items::message::kChooseAnother;
constexpr const char* kItemUpdateFailed = items::message::kUpdateFailed;
constexpr const char* kItemsDone = items::message::kDone;

// Only kStatusRefusedInput becomes Refused; any other non-zero status is Failed. The error text
// and the regime word are joined with nothing between them, so a space has to come from one of the
// two.
Outcome EngineOutcome(int32_t status, const std::string& szErrorString, const char* word) {
    if (status == 0) return {Verdict::Success, 0, dialogs::kRunSucceeded};
    const Verdict verdict = status == engine::kStatusRefusedInput ? Verdict::Refused : Verdict::Failed;
    return {verdict, status, szErrorString + word + " (" + std::to_string(status) + ")"};
}

// The order and the zeros are kept, so the engine gets one element for each rate box, whether it
// was filled or not.
Value RateArrayValue(const settings::RateArray& rates) {
    ValueArray array;
    for (const double rate : rates) array.elements.emplace_back(rate);
    return Value(std::move(array));
}

// A rate of 0 leaves its place blank but keeps its comma, so the position still tells which rate
// is meant: 21, 0 and 4 read as "21,,4".
std::string DescribeRates(const settings::RateArray& rates) {
    std::string out;
    for (std::size_t i = 0; i < rates.size(); ++i) out += (i ? "," : "") + (rates[i] > 0 ? FormatNumber(rates[i]) : "");
    return out;
}

using items::OpenFirstRow;

// The items the update will take, read with a lock that holds them until
// the unit of work ends: SQL Server's UPDLOCK and HOLDLOCK, elsewhere FOR
// UPDATE.
std::string LockedItemsQuery(ServerKind kind, int16_t current, const std::string& keyStatement) {
    const std::string where = " where vatctgr=" + std::to_string(current) + " and aa in (" + keyStatement + ")";
    if (kind == ServerKind::SqlServer) return "select aa from material with (UPDLOCK, HOLDLOCK)" + where + " order by aa";
    return "select aa from material" + where + " order by aa for update";
}

// An item's key as the server writes it; none for one that is no whole number.
std::optional<std::string> KeyText(const Value& value) {
    const std::optional<double> number = items::AsNumber(value);
    if (!number || *number != static_cast<double>(static_cast<int64_t>(*number))) return std::nullopt;
    return std::to_string(static_cast<int64_t>(*number));
}

// Null and empty are tested first and get words of their own, so the journal tells them apart from
// a blank text. A value of any other kind shows as "?".
std::string Shown(const Value& value) {
    if (value.isNull()) return "null";
    if (value.isEmpty()) return "empty";
    if (value.isText()) return value.asText();
    if (value.isNumber()) return FormatNumber(value.asDouble());
    return "?";
}

}  // namespace

// Each regime is judged on its own, then the plan as a whole. A throw leaves no half-made plan
// behind, because the plan is returned only at the end.
TransferPlan PrepareTransfer(const TransferInput& input,
                             const std::optional<std::array<settings::RateArray, 2>>& defaults) {
    // The 0 and 1 here are the categories in use that hold when the input names none; RunRecordOf
    // falls back on the same two when there is no plan.
    TransferPlan plan{{RegimePlan{"normal", dialogs::kNormalRegimeWord, 0, std::nullopt, {}, false},
                       RegimePlan{"reduced", dialogs::kReducedRegimeWord, 1, std::nullopt, {}, false}}};
    const RegimeInput* inputs[] = {&input.normal, &input.reduced};
    for (std::size_t r = 0; r < plan.regimes.size(); ++r) {
        RegimePlan& regime = plan.regimes[r];
        const RegimeInput& given = *inputs[r];
        if (given.existing) regime.oldCat = *given.existing;
        regime.toOldCat = given.oldRates;
        // Texts given for a regime replace its defaults as a set. With "21", "" and "4" the middle
        // rate becomes 0; it isn't filled in from the settings.
        if (given.rateTexts) {
            for (std::size_t i = 0; i < 3; ++i) {
                const dialogs::RateReading reading = dialogs::ReadVatRate((*given.rateTexts)[i]);
                if (reading.verdict == dialogs::RateVerdict::Refused)
                    throw Refused(std::string(kWrongRate) + " (--" + regime.name + "-rates: \"" + (*given.rateTexts)[i] +
                                  "\")");
                regime.rates[i] = reading.verdict == dialogs::RateVerdict::Accepted ? reading.value : 0.0;
            }
        } else if (defaults) {
            // The settings file's defaults, as the dialog shows them: 0 leaves the box empty.
            for (std::size_t i = 0; i < 3; ++i) {
                const double rate = (*defaults)[r][i];
                // A default is turned into text and read back, so it has to pass the same rules as
                // a typed rate, and a bad one is refused with the settings file named as its
                // source.
                const dialogs::RateReading reading =
                    rate > 0 ? dialogs::ReadVatRate(FormatNumber(rate)) : dialogs::RateReading{dialogs::RateVerdict::Empty, 0};
                if (reading.verdict == dialogs::RateVerdict::Refused)
                    throw Refused(std::string(kWrongRate) + " (" + regime.name + " rate " + FormatNumber(rate) +
                                  " of the settings file)");
                regime.rates[i] = reading.value;
            }
        }
        // One positive rate is enough for the regime to run; its other rates stay 0.
        for (const double rate : regime.rates)
            if (rate > 0) regime.runs = true;
    }
    // The dialog's text as it stands, and the options that give what it asks for.
    if (!plan.regimes[0].runs && !plan.regimes[1].runs)
        throw Refused(std::string(kNoRateGiven) + " (--normal-rates or --reduced-rates, or their defaults in --settings)");
    // Asked only of regimes that run, so a regime without rates may lack the category.
    // RunTransfer, DescribeTransfer and the preview dereference toOldCat for running regimes
    // without testing it, and depend on this check.
    for (const RegimePlan& regime : plan.regimes)
        if (regime.runs && !regime.toOldCat)
            throw Refused(std::string(kNoOldRatesCategory) + " (--" + regime.name + "-to)");
    return plan;
}

Outcome RunSwitch(const SwitchInput& input, HostBusinessObject& pLockedObj) {
    // The restore dialog also refuses a transit category equal to the old
    // one while the two upper ones differ: the old rows would stay where the
    // new ones land.
    const bool allChosen = input.newCat >= 0 && input.toNewCat >= 0 && input.oldCat >= 0 && input.toOldCat >= 0;
    // With newCat 2, oldCat 1 and toOldCat 1 the switch is refused here, before the engine is
    // called. With newCat and oldCat both 1 the check doesn't apply, and a negative code, meaning
    // nothing chosen, also leaves the decision to ExecuteSwitch.
    if (allChosen && input.newCat != input.oldCat && input.toOldCat == input.oldCat)
        return EngineOutcome(engine::kStatusRefusedInput, engine::context::kRefusedSameCategory,
                             dialogs::kNormalRegimeWord);
    std::string szErrorString;
    const engine::SwitchCodes codes{input.newCat, input.toNewCat, input.oldCat, input.toOldCat};
    const int32_t status = engine::ExecuteSwitch(codes, pLockedObj, szErrorString);
    return EngineOutcome(status, szErrorString, dialogs::kNormalRegimeWord);
}

// The regimes run in the plan's order, normal before reduced, and the first non-zero status ends
// the run with that regime's word in the message. What an earlier regime wrote isn't undone here;
// that is left to whoever owns the unit of work.
Outcome RunTransfer(const TransferPlan& plan, HostBusinessObject& pLockedObj) {
    std::string szErrorString;
    for (const RegimePlan& regime : plan.regimes) {
        if (!regime.runs) continue;
        const int32_t status =
            engine::ExecuteTaxTransfer(RateArrayValue(regime.rates), regime.oldCat, *regime.toOldCat, pLockedObj, szErrorString);
        if (status != 0) return EngineOutcome(status, szErrorString, regime.word);
    }
    // Reached when no regime failed. With status 0 the error text and the word are ignored, so the
    // normal word stands for both regimes.
    return EngineOutcome(0, szErrorString, dialogs::kNormalRegimeWord);
}

Outcome RunItems(const ItemsInput& input, HostSession& session, StatementLog& journal, ServerKind kind) {
    const std::string countQuery = items::CategoryCountQuery(input.keyList);
    {
        std::shared_ptr<HostDataSet> count = OpenFirstRow(session, countQuery);
        if (!count) {
            journal.AddRead({countQuery, "no row"});
            return {Verdict::Failed, -1, kReadProblem};
        }
        const Value value = count->FieldValue(0);
        journal.AddRead({countQuery, Shown(value)});
        if (items::MoreThanOne(value))
            return {Verdict::Refused, engine::kStatusRefusedInput, std::string(kMixedCategories) + " (--keys or --select)"};
    }
    const std::string categoryQuery = items::CategoryQuery(input.keyList, session.DatabaseKind());
    std::shared_ptr<HostDataSet> category = OpenFirstRow(session, categoryQuery);
    if (!category) {
        journal.AddRead({categoryQuery, "no row"});
        return {Verdict::Failed, -1, kReadProblem};
    }
    const Value value = category->FieldValue(0);
    category.reset();
    journal.AddRead({categoryQuery, Shown(value)});
    const std::optional<int16_t> code = items::AsCategoryCode(value);
    if (!code) return {Verdict::Refused, engine::kStatusRefusedInput, kInvalidCategory};
    const int16_t current = *code;
    if (input.newCategory < 0 || input.newCategory == current)
        return {Verdict::Refused, engine::kStatusRefusedInput, std::string(kChooseOtherCategory) + " (--new-category)"};

    // The rows the update will take, read under a lock inside the run's unit
    // of work: no other session can move one in or out of them before the
    // update, so these keys are exactly the items it changes, and the check
    // and the undo know them from the record instead of guessing them from
    // the rows.
    const std::string keyStatement = items::KeyStatement(input.keyList);
    const std::string lockQuery = LockedItemsQuery(kind, current, keyStatement);
    std::vector<std::string> keys;
    {
        std::shared_ptr<HostDataSet> rows = session.OpenQuery(lockQuery, Value());
        if (rows->Fetch() != 0) {
            journal.AddRead({lockQuery, "no rows"});
            return {Verdict::Failed, -1, kReadProblem};
        }
        for (; rows->AtEnd(0) == 0; rows->Fetch()) {
            const std::optional<std::string> key = KeyText(rows->FieldValue(0));
            if (!key) {
                journal.AddRead({lockQuery, "a key that is no whole number"});
                return {Verdict::Failed, -1, kReadProblem};
            }
            keys.push_back(*key);
        }
    }
    std::string shown;
    for (const std::string& key : keys) shown += (shown.empty() ? "" : ",") + key;
    journal.AddRead({lockQuery, shown.empty() ? "no rows" : shown});

    int32_t unused = 0;
    const std::size_t before = journal.statements().size();
    const int32_t status =
        session.ExecuteSql(items::UpdateStatement(input.newCategory, current, keyStatement), Value::null(), unused);
    if (journal.statements().size() > before) {
        journal.SetKeysOfLast(keys);
        // Held by the lock, the update can take no other rows than those read;
        // a count that differs means the two did not see the same rows, and
        // the record would name the wrong ones.
        const int64_t rows = journal.statements().back().rows;
        if (status == 0 && rows >= 0 && rows != static_cast<int64_t>(keys.size()))
            return {Verdict::Failed, -1,
                    std::string(kItemUpdateFailed) + " (the update took " + std::to_string(rows) +
                        " rows, the locked read " + std::to_string(keys.size()) + ")"};
    }
    if (status != 0) return {Verdict::Failed, status, kItemUpdateFailed};
    return {Verdict::Success, 0, kItemsDone};
}

std::string DescribeSwitch(const SwitchInput& input, const CategoryNames& names) {
    return "new-cat " + Named(names.tax, input.newCat) + ", to-new-cat " + Named(names.tax, input.toNewCat) +
           ", old-cat " + Named(names.tax, input.oldCat) + ", to-old-cat " + Named(names.tax, input.toOldCat);
}

// Both regimes are named, also one that doesn't run. The early continue matters: such a regime may
// have no toOldCat to dereference.
std::string DescribeTransfer(const TransferPlan& plan, const CategoryNames& names) {
    std::string out;
    for (const RegimePlan& regime : plan.regimes) {
        if (!out.empty()) out += "; ";
        out += regime.name;
        if (!regime.runs) {
            out += " not run (no rate)";
            continue;
        }
        out += " " + Named(names.tax, regime.oldCat) + " -> " + Named(names.tax, *regime.toOldCat) + ", rates " +
               DescribeRates(regime.rates);
    }
    return out;
}

std::string DescribeItems(const ItemsInput& input, const CategoryNames& names) {
    std::string items = std::string(input.keysAreSelect ? "select \"" : "keys \"") + TerminalText(input.keyList) + "\"";
    // The codes as given, with the keys they were read to once they were.
    if (!input.codes.empty()) {
        std::string codes;
        for (const std::string& code : input.codes) codes += (codes.empty() ? "" : ",") + code;
        items = "item-codes \"" + TerminalText(codes) + "\"" + (input.keyList.empty() ? "" : " (" + items + ")");
    }
    return items + ", new-category " + Named(names.vat, input.newCategory);
}

}  // namespace qor::qorvat
