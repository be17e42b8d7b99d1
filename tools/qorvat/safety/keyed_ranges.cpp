/*
 * Reads the rows of a select and hands each to the caller's take, in ranges by key where the keys
 * are whole numbers and in one query otherwise. Each range after the first starts again at the
 * last key read, which shows whether that row is still there.
 */
#include "safety/keyed_ranges.h"

#include <optional>
#include <stdexcept>

#include "standin/standin_data_set.h"

namespace qor::qorvat::safety {
namespace {

// A double is accepted too and cut to its whole part, so 24.0 gives 24. Null, text and other types
// give no number.
std::optional<int64_t> WholeOf(const Value& value) {
    return value.visit([](const auto& v) -> std::optional<int64_t> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, int64_t>) return v;
        else if constexpr (std::is_same_v<T, double>) return static_cast<int64_t>(v);
        else return std::nullopt;
    });
}

}  // namespace

// The range loop relies on rows arriving in key order with the key as their first value. tell may
// be empty and gets the running total, not the size of the range.
void ReadKeyed(standin::StandinSession& session, ServerKind kind, const KeyedSelect& select,
               const std::function<void(const std::vector<Value>&)>& take, const std::function<void(std::size_t)>& tell) {
    const std::string first = select.wholeKeys ? RangeSelect(kind, select, false) : "";
    if (first.empty()) {
        const auto data = session.Query(WholeSelect(select));
        for (const auto& row : data->rows()) take(row);
        if (tell) tell(data->rows().size());
        return;
    }
    const std::string next = RangeSelect(kind, select, true);
    std::size_t read = 0;
    std::optional<int64_t> last;
    for (;;) {
        const auto data = last ? session.QueryWith(next, *last) : session.Query(first);
        const auto& rows = data->rows();
        // A range after the first begins with the row of the last key, read
        // already; any other row of that key is one more, for take to refuse.
        const std::size_t again = last ? 1 : 0;
        if (last && (rows.empty() || WholeOf(rows.front().at(0)) != last))
            throw std::runtime_error("the rows of " + select.from + " changed while they were read");
        for (std::size_t at = again; at < rows.size(); ++at) take(rows[at]);
        read += rows.size() - again;
        if (tell) tell(read);
        // The repeated row does not count towards a full range: at 1000 rows per range, 1001 rows
        // lead to another query and 1000 end the reading.
        if (rows.size() - again < select.rowsPerRange) return;
        const std::optional<int64_t> key = WholeOf(rows.back().at(0));
        if (!key) throw std::runtime_error("the key " + select.key + " of " + select.from + " holds NULL");
        // A full range that ends on the key it began with would be asked for again without end.
        if (key == last)
            throw std::runtime_error("the key " + select.key + " of " + select.from + " holds " + std::to_string(*key) +
                                     " more than once");
        last = key;
    }
}

}  // namespace qor::qorvat::safety
