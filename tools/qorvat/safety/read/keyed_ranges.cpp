#include "safety/read/keyed_ranges.h"

#include <future>
#include <optional>
#include <stdexcept>

#include "standin/standin_data_set.h"

namespace qor::qorvat::safety {
namespace {

std::optional<int64_t> WholeOf(const Value& value) {
    return value.visit([](const auto& v) -> std::optional<int64_t> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, int64_t>) return v;
        else if constexpr (std::is_same_v<T, double>) return static_cast<int64_t>(v);
        else return std::nullopt;
    });
}

}  // namespace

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
    // The next range is asked for as soon as this one's last key is known,
    // while this one's rows are taken: the server works on the one while
    // qorvat works on the other. Only that thread uses the session meanwhile,
    // and a range that is being read is waited for before anything unwinds.
    const auto ask = [&session, &first, &next](std::optional<int64_t> after) {
        return std::async(std::launch::async, [&session, &first, &next, after] {
            return after ? session.QueryWith(next, *after) : session.Query(first);
        });
    };
    std::size_t read = 0;
    std::optional<int64_t> last;
    auto pending = ask(last);
    for (;;) {
        const auto data = pending.get();
        const auto& rows = data->rows();
        // A range after the first begins with the row of the last key, read
        // already; any other row of that key is one more, for take to refuse.
        const std::size_t again = last ? 1 : 0;
        if (last && (rows.empty() || WholeOf(rows.front().at(0)) != last))
            throw std::runtime_error("the rows of " + select.from + " changed while they were read");
        const bool more = rows.size() - again >= select.rowsPerRange;
        const std::optional<int64_t> key = more ? WholeOf(rows.back().at(0)) : std::nullopt;
        const bool onward = key && key != last;
        if (onward) pending = ask(key);
        for (std::size_t at = again; at < rows.size(); ++at) take(rows[at]);
        read += rows.size() - again;
        if (tell) tell(read);
        if (!more) return;
        if (!key) throw std::runtime_error("the key " + select.key + " of " + select.from + " holds NULL");
        if (!onward)
            throw std::runtime_error("the key " + select.key + " of " + select.from + " holds " + std::to_string(*key) +
                                     " more than once");
        last = key;
    }
}

}  // namespace qor::qorvat::safety
