/*
 * Works out from the rows before a changeover what the runs must leave, and compares that with the
 * rows found afterwards. TakeSnapshot turns the tables into maps and sorted text, Expected applies
 * each run to a copy of such a snapshot, and Differences sets the result against a later one.
 * Expected also queries the session itself, so it has to be called before the runs change the
 * rows.
 */
#include "demo/changeover/changeover_check.h"

#include <algorithm>
#include <iomanip>
#include <set>
#include <sstream>

#include "standin/standin_data_set.h"

namespace qor::tools {
namespace {

// The names go straight into the SQL text, and the table name is also the map key in
// CategoryCounts and Snapshot, so the literals in Expected must match these spellings.
const char* const kCategoryTables[][2] = {{"InvVat", "TaxCat"},       {"Client", "TaxCat"},   {"Supplier", "TaxCat"},
                                          {"HistDocHdSal", "TaxCat"}, {"InvPrC", "TaxCat"},   {"DocHdSal", "TaxCat"},
                                          {"APMdlAcs", "TaxCategory"}, {"DocHdPur", "TaxCat"}};

std::string Text(const Value& v) {
    if (v.isNull()) return "NULL";
    if (v.isText()) return v.asText();
    std::ostringstream out;
    out << v.asDouble();
    return out.str();
}

// Joins the cells of a row with "|": 5, NULL and AB give 5|NULL|AB. Lines keep the query's order,
// so lists are comparable only when the query has an order by.
std::vector<std::string> RowTexts(standin::StandinSession& session, const std::string& sql) {
    std::vector<std::string> result;
    const auto data = session.Query(sql);
    for (const auto& row : data->rows()) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) line += (c ? "|" : "") + Text(row[c]);
        result.push_back(line);
    }
    return result;
}

// A sales document still computed with the old rates.
bool StillOnOldRates(const std::vector<Value>& r) {
    // Positions follow the select list in Expected, where 0 is the document key and 10 its
    // category; a change to that list must be made here too.
    const auto v = [&](std::size_t i) { return r.at(i).asInteger(); };
    const int64_t updCost = v(1), type1 = v(2), flagTrans = v(3), cancelAct = v(4), stockAction = v(5),
                  updPrice = v(6), updOrder = v(7), updOrdQ = v(8), updQuant = v(9);
    if (updCost == 1 || type1 != 12) return true;
    if (flagTrans != 0 || cancelAct != 0) return true;
    // Reached only with UpdCost other than 1, Type1 12 and both flags 0. StockAction 1, UpdPrice 0
    // and UpdQuant 1 give false, so that document stays where it is.
    return stockAction != 0 && (updPrice == 1 || (updOrder == 0 && updOrdQ == 0 && updQuant == 0));
}

}  // namespace

CategoryCounts CountRowsPerCategory(standin::StandinSession& session) {
    CategoryCounts counts;
    for (const auto& [table, column] : kCategoryTables) {
        // Created even for a table without rows, because PrintCounts looks each table up with
        // at().
        auto& perCat = counts[table];
        const auto data = session.Query(std::string("select ") + column + ", count(*) from " + table + " group by " +
                                        column);
        for (const auto& row : data->rows()) perCat[row.at(0).asInteger()] = row.at(1).asInteger();
    }
    return counts;
}

void PrintCounts(std::ostream& out, const CategoryCounts& before, const CategoryCounts& after) {
    out << "Rows per tax category (before -> after):\n";
    for (const auto& [table, column] : kCategoryTables) {
        // The union of both sides, so a category found on one side only is still printed, with 0
        // for the other: 10:0->42.
        std::set<int64_t> cats;
        for (const auto& [cat, n] : before.at(table)) cats.insert(cat);
        for (const auto& [cat, n] : after.at(table)) cats.insert(cat);
        out << "  " << std::left << std::setw(13) << table;
        for (int64_t cat : cats) {
            const auto count = [&](const CategoryCounts& c) {
                const auto it = c.at(table).find(cat);
                return it == c.at(table).end() ? int64_t{0} : it->second;
            };
            out << "  " << cat << ":" << count(before) << "->" << count(after);
        }
        out << "\n";
    }
}

Snapshot TakeSnapshot(standin::StandinSession& session) {
    Snapshot s;
    for (const auto& [table, column] : kCategoryTables) {
        const auto data = session.Query(std::string("select AA, ") + column + " from " + table);
        for (const auto& row : data->rows()) s.categoryByKey[table][row.at(0).asInteger()] = row.at(1).asInteger();
    }
    const auto rates = session.Query("select TaxCat, VATCtgr, VATVal from InvVat");
    for (const auto& row : rates->rows()) s.rates[row.at(0).asInteger()][row.at(1).asInteger()] = row.at(2).asDouble();
    const auto accounts = session.Query("select TaxCategory, PostModelID, AccTypeAA, AccModelID, AccountCode from APMdlAcs");
    for (const auto& row : accounts->rows()) {
        std::string line;
        // Starts at 1 because cell 0 is the category, already the map key. Without it, a row
        // copied to another category keeps the same text, which Expected relies on.
        for (std::size_t c = 1; c < row.size(); ++c) line += (c > 1 ? "|" : "") + Text(row[c]);
        s.accounts[row.at(0).asInteger()].push_back(line);
    }
    // The query sets no order, so sorting makes equal sets of rows compare equal.
    for (auto& [cat, rows] : s.accounts) std::sort(rows.begin(), rows.end());
    // Whole rows are kept, so the tax category of customers and suppliers is covered as well.
    for (const char* sql : {"select * from Client order by AA", "select * from Supplier order by AA",
                            "select * from DocParam order by Code", "select * from material order by aa"})
        for (std::string& line : RowTexts(session, sql)) s.untouched.push_back(std::move(line));
    return s;
}

Snapshot Expected(standin::StandinSession& session, const Snapshot& before, const std::vector<RegimeRun>& runs) {
    Snapshot e = before;
    const auto docs = session.Query(
        "select d.AA, p.UpdCost, d.Type1, d.FlagTrans, d.CancelAct, p.StockAction, p.UpdPrice, p.UpdOrder, "
        "p.UpdOrdQ, p.UpdQuant, d.TaxCat from DocHdSal d, DocParam p where d.ParamsCode = p.Code");
    const auto histDocs = session.Query("select AA, DocumentAA from HistDocHdSal");
    for (const RegimeRun& run : runs) {
        // docs was read once before the loop, so each run picks documents by the category they had
        // before the first run.
        std::set<int64_t> moving;
        for (const auto& row : docs->rows())
            if (row.at(10).asInteger() == run.oldCat && StillOnOldRates(row)) moving.insert(row.at(0).asInteger());
        // A history row follows the document it points to, whatever category it carries itself.
        for (const auto& row : histDocs->rows())
            if (moving.count(row.at(1).asInteger())) e.categoryByKey["HistDocHdSal"][row.at(0).asInteger()] = run.toOldCat;
        for (int64_t aa : moving) e.categoryByKey["DocHdSal"][aa] = run.toOldCat;
        for (const char* table : {"InvPrC", "DocHdPur"})
            for (auto& [key, cat] : e.categoryByKey[table])
                if (cat == run.oldCat) cat = run.toOldCat;

        const auto oldRates = before.rates.count(run.oldCat) ? before.rates.at(run.oldCat) : std::map<int64_t, double>{};
        for (const auto& [ctgr, rate] : oldRates) e.rates[run.toOldCat][ctgr] = rate;
        // The index is the VAT category. A rate of 0 or less leaves the present one: 23, 13, 0
        // replaces categories 0 and 1 and keeps 2.
        for (std::size_t i = 0; i < run.newRates.size(); ++i)
            if (run.newRates[i] > 0 && e.rates[run.oldCat].count(static_cast<int64_t>(i)))
                e.rates[run.oldCat][static_cast<int64_t>(i)] = run.newRates[i];
        if (before.accounts.count(run.oldCat)) {
            auto& copied = e.accounts[run.toOldCat];
            // Appended, not replaced: accounts already under toOldCat stay beside the copies, and
            // the list is sorted again to match the order in a snapshot.
            copied.insert(copied.end(), before.accounts.at(run.oldCat).begin(), before.accounts.at(run.oldCat).end());
            std::sort(copied.begin(), copied.end());
        }
    }
    // InvVat and APMdlAcs gain rows; their keys are compared through rates and accounts.
    e.categoryByKey.erase("InvVat");
    e.categoryByKey.erase("APMdlAcs");
    return e;
}

std::vector<std::string> Differences(const Snapshot& expected, const Snapshot& actual) {
    std::vector<std::string> out;
    for (const auto& [table, rows] : expected.categoryByKey) {
        const auto& got = actual.categoryByKey.at(table);
        for (const auto& [key, cat] : rows) {
            const auto it = got.find(key);
            if (it == got.end()) out.push_back(table + " " + std::to_string(key) + ": row missing");
            else if (it->second != cat)
                out.push_back(table + " " + std::to_string(key) + ": category " + std::to_string(it->second) +
                              ", expected " + std::to_string(cat));
        }
    }
    // Whole maps are compared, doubles exactly, giving one line however many rows differ.
    if (expected.rates != actual.rates) out.push_back("InvVat: rates differ from the expected ones");
    if (expected.accounts != actual.accounts) out.push_back("APMdlAcs: accounts differ from the expected ones");
    if (expected.untouched != actual.untouched) out.push_back("customers, suppliers, document types or items changed");
    return out;
}

}  // namespace qor::tools
