/*
 * Turns the words of a "plan undo" or "run undo" line into an UndoRequest and holds the help text
 * of that line. ParseUndoArguments first asks IsUndoLine, then walks the words one by one: the
 * option name is checked, its value fetched and stored, numbers and item lists going through the
 * two helpers below. Rules that span several options are checked only after the last word, once it
 * is known what was given. Input that breaks a rule leaves as a UsageError, so a caller never sees
 * a half-filled request.
 */
#include "undo/undo_request.h"

#include <algorithm>
#include <limits>
#include <set>

#include "base/whole_number.h"
#include "safety/commands/safety_arguments.h"

namespace qor::qorvat::undo {
namespace {

// Int sets the range as well as the type: --run is read as int, --database-kind as int32_t. Text
// that gives no number and a number under least end in the same message, so "--run 0" and "--run
// x" are both told that a whole number from 1 is needed.
template <typename Int>
Int WholeNumber(const std::string& option, const std::string& value, Int least) {
    const std::optional<Int> number = WholeNumberOf<Int>(value);
    // The empty optional is tested first, since reading *number without a value is undefined.
    if (!number || *number < least)
        throw UsageError(option + " needs a whole number from " + std::to_string(least) + ", not \"" + value + "\"");
    return *number;
}

// "K,K": each key as the check lists it, blanks around it left out.
void AddItems(const std::string& value, std::set<std::string>& items) {
    // The loop runs while at <= size, not <, so that an empty word after a trailing comma is seen.
    // For "A1," the first round takes "A1" and sets at to 3, which equals the size; the second
    // finds an empty word and throws. Without a trailing comma the last round sets at to size + 1
    // and the loop ends.
    std::size_t at = 0;
    while (at <= value.size()) {
        // With no further comma find gives npos, the largest size_t; min brings it down to the end
        // of the text, so the last word needs no case of its own.
        const std::size_t comma = std::min(value.find(',', at), value.size());
        const std::string word = value.substr(at, comma - at);
        const std::size_t first = word.find_first_not_of(" \t");
        if (first == std::string::npos) throw UsageError("--items needs keys separated by commas, not \"" + value + "\"");
        // Only the outer blanks go: from "A1, B 2" the second word is " B 2", first is 1 and the
        // last non-blank is 3, so three characters, "B 2", are kept. A key named twice lands in
        // the set once.
        items.insert(word.substr(first, word.find_last_not_of(" \t") - first + 1));
        at = comma + 1;
    }
}

}  // namespace

// Looks at the first two words only, and at the count before either, so a short line is answered
// with false instead of being read past its end.
bool IsUndoLine(int argc, const char* const* argv) {
    if (argc < 2) return false;
    const std::string mode = argv[0];
    return (mode == "plan" || mode == "run") && std::string(argv[1]) == "undo";
}

UndoRequest ParseUndoArguments(int argc, const char* const* argv) {
    UndoRequest request;
    if (!IsUndoLine(argc, argv)) throw UsageError("an undo begins with plan undo or run undo");
    // IsUndoLine has let through only "plan" and "run", so whatever is not "plan" here is "run".
    request.mode = std::string(argv[0]) == "plan" ? Mode::Plan : Mode::Run;
    std::set<std::string> given;
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
        // Help does not end the walk: the words after it are still checked, so "--help --bogus" is
        // a usage error. What help waives is the set of required options, at the return below the
        // loop.
        if (word == "--help" || word == "-h") {
            request.help = true;
            continue;
        }
        // Tested ahead of the table of known options, which would call it merely unknown and not
        // say why it cannot apply.
        if (word == "--offline") throw UsageError("an undo works on the database the run changed: --offline has none");
        if (word.rfind("--", 0) != 0) throw UsageError("unexpected word \"" + word + "\"");
        const OptionWord option = SplitOption(word);
        // A name is checked here before its value is fetched, so a misspelt option is reported as
        // unknown and not as lacking a value. The chain that stores the values relies on this
        // table: a name added here without a branch of its own there would fall into the last else
        // and be read as the database kind.
        static const std::set<std::string> known{"--before",   "--run",      "--journal",      "--connect",
                                                 "--config",   "--settings", "--database-kind", "--pass-over",
                                                 "--same-server", "--items"};
        if (!known.count(option.name)) {
            if (option.name == "--log")
                throw UsageError("--log is not for undo: its record goes to the --journal that holds the run");
            throw UsageError("unknown option " + option.name + " of undo");
        }
        const std::string value = OptionValue(option, argc, argv, i);
        // insert runs for every option and reports false on a repeat. The two exempt options
        // gather their values over several uses; --items takes a list too, but only in one use.
        if (!given.insert(option.name).second && option.name != "--pass-over" && option.name != "--same-server")
            throw UsageError(option.name + " is given twice");
        // Refusing "--before=" here lets the checks after the loop take an empty string to mean
        // that the option was not given.
        if (value.empty()) throw UsageError(option.name + " needs a value");
        // The closing else is --database-kind, the one known name without a test. Its lower bound
        // is the smallest int32_t, so negative numbers pass, while --run starts at 1.
        if (option.name == "--pass-over") safety::AddPassOver(value, request.passOver);
        else if (option.name == "--same-server") safety::AddSameServer(value, request.sameServers);
        else if (option.name == "--items") AddItems(value, request.items);
        else if (option.name == "--before") request.beforePath = value;
        else if (option.name == "--run") request.run = WholeNumber<int>(option.name, value, 1);
        else if (option.name == "--journal") request.journalPath = value;
        else if (option.name == "--connect") request.connect = value;
        else if (option.name == "--config") request.configPath = value;
        else if (option.name == "--settings") request.settingsPath = value;
        else request.databaseKind = WholeNumber<int32_t>(option.name, value, std::numeric_limits<int32_t>::min());
    }
    if (request.help) return request;
    if (request.beforePath.empty()) throw UsageError("undo needs --before: the snapshot taken before the run");
    // 0 can only mean that --run was not given, because WholeNumber refuses anything under 1.
    if (request.run == 0) throw UsageError("undo needs --run: the number of the run in the journal (qorvat journal lists them)");
    if (request.connect.empty() && request.configPath.empty())
        throw UsageError("name the database with --connect or --config");
    // Both options settle where the journal lies. UndoJournalPath would let --journal win without
    // a word, so the pair is refused before it gets there.
    if (!request.journalPath.empty() && !request.settingsPath.empty())
        throw UsageError("name the --journal or the --settings beside which it lies, not both");
    return request;
}

// Expects a request that passed ParseUndoArguments. With neither path given, DefaultJournalPath
// receives an empty settings path and decides the place.
std::string UndoJournalPath(const UndoRequest& request) {
    return request.journalPath.empty() ? DefaultJournalPath(request.settingsPath) : request.journalPath;
}

// The text is a literal, so the pointer stays valid for the whole program and is not to be freed.
// Nothing ties it to the code: a change to the known options, their rules or the exit codes has to
// be made here by hand as well.
const char* UndoHelpText() {
    // A raw string: line breaks and indentation are printed as they stand and quotes need no
    // escape, but a closing parenthesis directly followed by a double quote would end the text
    // early.
    return R"(usage: qorvat plan undo --before SNAP.json --run N [--journal FILE] [--items K,K] (--config FILE | --connect STRING)
       qorvat run undo  --before SNAP.json --run N [--journal FILE] [--items K,K] (--config FILE | --connect STRING)

Takes back one committed run of any of the three procedures (the add-in's or
qorvat's), from the snapshot taken before it (qorvat snapshot), not from
inverse statements:
  - every row the run moved goes back, by its key, to its snapshot category;
  - the rows the run added (the copies of the rates and the posting-model
    accounts under the old-rates category) are removed;
  - every rate the run changed gets its snapshot value.
Rows written after the run stay as they are, new documents included.

It acts only when the check of that run holds (qorvat check): the journal's
record is a claim, and the rows must bear it out first. It refuses (exit 3),
naming the table, the category and the keys, when it cannot be exact: a row
the run moved or added has changed since, or removing the added rows would
take the rates or the accounts from documents written after the run.
All of it is one unit of work: plan shows every statement with its rows and
rolls back; run commits when every statement touched the rows it names.
Inside it, before its first statement, it locks each category it empties;
another session that holds rows there is waited for as a run waits, and the
progress line says so ("waits for a lock", with the time); past the server's
lock wait timeout the undo fails as a statement does (exit 4, rolled back),
naming the table.

  --before FILE        the snapshot taken before the run
  --run N              the run's number in the journal (qorvat journal FILE)
  --journal FILE       the journal that holds the run; default the one beside
                       --settings, else in the current folder. The undo's own
                       record ("plan undo", "run undo") is appended to it,
                       naming the run it took back.
  --settings FILE      the add-in's settings file, beside which the journal lies
  --pass-over N[,M]    records of runs made on another company, which do not
                       stand between the snapshot and the run (repeatable);
                       the report lists them at its top; also a run that
                       recorded it had begun and whose outcome no record
                       tells, which is then taken as not committed (the
                       undo refuses one that stands after the snapshot
                       until it is named here)
  --items K[,K]        an item change that chose its items by a statement
                       and recorded no keys (the add-in's: qorvat's own run
                       records the keys it locked) leaves the check to take
                       them from the rows, which another change of the same
                       items would pass off as the run's (check exit 9). Its
                       undo takes back only the items named here, each on
                       the check's list, and leaves the others as they are;
                       without --items it refuses (exit 3). Not for any
                       other run.
  --same-server OLD=NEW  two names of one server (repeatable), as for check
  --connect, --config, --database-kind: as for the other procedures

The snapshot must be the run's: where the journal records the snapshot
(qorvat snapshot does), it refuses (exit 2) a snapshot recorded after the run,
a file whose digest is not the one recorded, and a committed run on the same
books (an undo, an add-in's run, a qorvat run of this database) between the
two, naming it. A record whose parts disagree cannot be borne out (exit 3).
An undo on another server than the snapshot's (a copy of the database under
the same name) is refused (exit 2), naming both; a record that names another
server is another company's.

exit codes: 0 undone or planned, 2 bad usage, 3 refused (nothing changed: the
            check does not hold, the record cannot be borne out, another
            session wrote into a category the undo empties, or the items
            of a statement that recorded none are not named by --items),
            4 a statement failed or touched other rows, or a category's lock
            waited past the server's timeout (rolled back), 5 no connection,
            6 a host failure mid-way (rolled back), 12 the journal (or the
            output) could not be written, 10 run undo only: the
            question was not answered yes (nothing changed, nothing
            recorded), 130 or 143 stopped by Ctrl+C (SIGINT) or SIGTERM
            (rolled back)
            A check that holds on every column covered but names columns it
            could not check is taken as holding; the undo names those
            columns before it asks.
)";
}

}  // namespace qor::qorvat::undo
