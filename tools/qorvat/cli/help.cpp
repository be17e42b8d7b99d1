/*
 * Holds the help texts as raw string literals and picks the one that fits the words given.
 * HelpText chooses by procedure, then by mode, and falls back to the program's text; the journal,
 * which has no Invocation, has a function of its own. UsageText is cut out of the program's text
 * instead of being written twice, so the layout of that text matters to the code. The texts are
 * plain data: nothing here checks them against the parsers or the exit code table, so a changed
 * option or code has to be changed here by hand.
 */
#include "cli/help.h"

#include "journal/addin_version.h"

namespace qor::qorvat {
namespace {

// UsageText searches this text, so two things in its layout must hold: the word "usage:" does not
// occur above the usage lines, and the first blank line after it closes them. A blank line put
// between two usage lines would cut the short usage off there. The text starts right after the
// opening parenthesis, so no empty line is printed first, and it ends with its own newline, so
// callers add none. The exit codes at its foot are those of plan and run together, then the five
// that only check gives; they answer to EveryExitCode.
constexpr const char* kProgram = R"(qorvat: the VAT changeover procedures from the command line.

usage: qorvat plan [--offline [--dialect oracle|sqlserver]] PROCEDURE [options] [--journal FILE]
       qorvat run [--yes] PROCEDURE [options] [--journal FILE]
       qorvat journal [FILE] [--run N]
       qorvat snapshot --config FILE --out SNAP.json [--journal FILE] [--replace]
       qorvat check --before SNAP.json --config FILE [--run N] [--journal FILE] [--out REPORT.html] [--json] [--replace]
       qorvat plan|run undo --before SNAP.json --run N --config FILE [--journal FILE] [--yes]
       qorvat [plan|run] [PROCEDURE] --help
       qorvat plan|run undo --help
       qorvat journal|snapshot|check --help
       qorvat --version

  plan     runs the procedure inside one transaction, shows every statement with
           the rows it touches, and always rolls back. With --offline no database
           is needed: the statements of the chosen dialect are shown.
  run      the same, committed when every statement succeeds, rolled back otherwise.
           It first shows what it will do and asks "Να ξεκινήσει η εκτέλεση;"
           (--yes: without the question, as a script runs it).
  journal  prints the journal of the runs: one line a run, or the statements of one.
  snapshot reads, before a run, what the run can change, into a file; changes nothing.
  check    checks one run against the books, from the snapshot taken before it,
           and writes a report to print and file (exit 0 holds, 1 differs, 9 holds
           bar the items a statement chose).
  undo     takes back one committed run, the add-in's or qorvat's, from the
           snapshot taken before it, once its check holds (qorvat plan undo --help).
Each plan and run on a database appends one record to the journal of the runs,
the one the add-in writes (see qorvat run --help).

procedures:
  switch    restore tax categories (switch the tax-category codes in every table)
  transfer  apply new VAT rates (normal and reduced regime in one unit of work)
  items     change the VAT category of items

database (not with --offline):
  --connect STRING     an ODBC connection string, without its password
  --config FILE        a stand-in host configuration file (connection, password,
                       database_kind...); --connect overrides its connection.
                       Keep the password in this file, readable by you alone:
                       on the command line the process list and the shell's
                       history would keep it. It goes to the driver in braces,
                       so it may hold ';' or '}'. A file that gives no
                       connection is refused (exit 2) before anything is tried.

other options:
  --database-kind N    30 gives the Oracle forms, any other value the SQL Server
                       forms; online instead of the configuration's, offline
                       instead of --dialect
  --settings FILE      the add-in's settings file; see qorvat plan transfer --help
  --journal FILE       the journal to append to (--log is another name for it);
                       see qorvat run --help (the folder of either must exist:
                       none is made)

No command writes over a file that another of its options names (the
configuration, the snapshot, the journal, the settings, the codes), whatever
the spelling, a link included, not even with --replace. The question, what
the run will do, the refusals, the warnings and the errors go to the terminal
(standard error, else the terminal itself); standard output keeps the results.

exit codes: 0 committed or planned, 2 bad usage, 3 input refused (nothing ran),
            4 a statement failed (rolled back), 5 no connection,
            6 a host failure mid-way (rolled back),
            10 the question before a run was not answered yes (nothing ran),
            12 a file could not be written (a journal, a snapshot, a report,
            or the output): its full path and the reason on standard error,
            130 or 143 stopped by Ctrl+C (SIGINT) or SIGTERM (rolled back);
            qorvat check also gives 1, 7, 8, 9 and 11 (qorvat check --help)
)";

// Shown for plan without a procedure. Its codes are the "plan" set of command_exit_codes.cpp: 0,
// 2, 3, 4, 5, 6, 12, 130 and 143. There is no 10, because a plan asks no question and so cannot be
// declined. The text says twice that a plan rolls back, also when every statement succeeded,
// because 0 means something different here than it does for run.
constexpr const char* kPlan = R"(usage: qorvat plan [--offline [--dialect oracle|sqlserver]] PROCEDURE [options]

Runs PROCEDURE inside one transaction, reads the rows each statement touches,
and rolls back whatever happens. Prints each statement as built, its bound rate,
its row count, then the rows per table.

  --offline            no database: every statement is recorded and touches no row
  --dialect D          with --offline: oracle (default) or sqlserver
  --database-kind N    with --offline, instead of --dialect (not with it)

exit codes: 0 planned (every statement succeeded, all rolled back), 2 bad
            usage, 3 input refused (nothing ran), 4 a statement failed,
            5 no connection, 6 a host failure mid-way, 12 the journal (or the
            output) could not be written, 130 or 143 stopped by
            Ctrl+C (SIGINT) or SIGTERM; a plan always rolls back
)";

// Shown for run without a procedure. Its codes are those of plan and also 10, for a question not
// answered yes. The Greek question is quoted here and in kProgram, so a new wording has to go into
// both. The refusal with exit 2 when standard input is no terminal matches the MissingConsent test
// that main makes before it calls Execute. The default journal's file name is repeated in
// kJournal, where the same default is described for reading.
constexpr const char* kRun = R"(usage: qorvat run [--yes] PROCEDURE [options] [--journal FILE]

Runs PROCEDURE inside one transaction and commits when every statement succeeds;
otherwise rolls back and prints the failing table's text and status. Shows
progress when the output is a terminal.

Before its unit of work opens, a run reads the books and shows what it will do:
each category by code and name, the old and the new rates, the items' keys and
categories. Then it asks "Να ξεκινήσει η εκτέλεση;": Ναι, ν, yes or y (either
case) runs it; any other answer ends it with exit 10 (Ctrl+C: 130), nothing run
and nothing recorded. No transaction is open while it waits for the answer.
  --yes         run without the question. Needed when standard input is not a
                terminal (a script, a pipe): without it such a run is refused
                (exit 2) before any connection.

  --journal FILE  (or --log FILE) the journal to append the run's record to (default:
                QorERPSwitchTAXCategory.log in the folder of --settings, the
                add-in's own journal, else in the current folder). A plan on a
                database appends its record too; plan --offline records nothing.
                The record, one JSON line, holds the local time with its offset,
                the user and computer, the procedure, the database without its
                password, the inputs, every statement with its rate, status,
                milliseconds and rows, the outcome and the message shown.
                The statements and the keys are recorded as they were sent; in
                every other text (a driver's error, a message) the value of a
                PWD= or PASSWORD= is hidden. qorvat journal prints it.

Ctrl+C or SIGTERM during a run cancels the statement that runs, rolls the run
back and records it as interrupted; the exit code is 130 or 143.

exit codes: 0 committed, 2 bad usage, 3 input refused (nothing ran),
            4 a statement failed (rolled back), 5 no connection,
            6 a host failure mid-way (rolled back), 10 the question was not
            answered yes (nothing ran), 12 the journal (or the output) could
            not be written, 130 or 143 stopped by Ctrl+C (SIGINT)
            or SIGTERM (rolled back)
)";

// The run numbers explained here are the ones that --run takes, so what counts as a run matters: a
// line that is not a record takes no number. Of three lines whose second is damaged, the third is
// therefore the run right after the first, not two after it. The three codes are the whole
// "journal" set: the command reads a file, so there is no code for a connection or a failed
// statement.
constexpr const char* kJournal = R"(usage: qorvat journal [FILE] [--run N] [--settings FILE]

Prints the journal of the runs, the add-in's and qorvat's, one line a run: its
number, the local time, user@computer, the database ("—" for the add-in's, which
run on the host's connection), the procedure, the outcome, the number of
statements and the first message shown. A line that is not a record (not
JSON, a field missing or of the wrong kind, nested too deeply) is reported and
passed over, and takes no number. Control characters in the texts are shown
as \uXXXX. A FILE that cannot be read, or is a folder, is exit 2.

  FILE             the journal (default: QorERPSwitchTAXCategory.log in the folder
                   of --settings, else in the current folder, as run appends it)
  --run N          run N instead: its database and inputs (categories with their
                   names, rates, keys or statement), its statements (text, bound
                   rate, status, milliseconds, rows), then the messages
  --settings FILE  the settings file beside which the journal lies

exit codes: 0 printed, 2 bad usage (a FILE that cannot be read or is a
            folder, or no such run), 12 the output could not be written
)";

// The order of the two moves is the point of this text. With the defaults, rows of 0 go to 10
// first, then rows of 5 go to 0; the other way round, the rows from 5 would land in 0 and be
// carried on to 10 with the rest. The refused --to-old-cat values follow from it: with 5, the rows
// of 0 would move to 5 and the second move would bring them back to 0, mixed with those of 5; with
// 0, they would stay and be joined there.
constexpr const char* kSwitch = R"(usage: qorvat plan|run switch [--new-cat N] [--to-new-cat N] [--old-cat N] [--to-old-cat N] DATABASE

Restore tax categories: in every table the rows of --old-cat move to
--to-old-cat, then the rows of --new-cat move to --to-new-cat. The defaults are
the restore dialog's: 5, 0, 0, 10. Refused (exit 3): a code below 0, or a
--to-old-cat equal to --new-cat or --old-cat while those two differ, a category
outside the host's list where the configuration gives it; on the database,
before the question, a move onto rows of the same key already there (the rates
of InvVat, the posting models of APMdlAcs: after a transfer into 10, the
restore's defaults would copy the rates in use onto the old rates), naming the
table and the rows in the way. A restore the other way round from the dialog's
(--new-cat 0 or --old-cat 5) is said so in the preview, by the names.
)";

// The position in a rate list says which rate it is, and an empty place means that none is given:
// "24,,6" sets high to 24 and super-reduced to 6 and leaves low out. That is why the decimal point
// must be '.': "23.5,13" is two rates, while "23,5,13" reads as the three rates 23, 5 and 13. The
// two refusals differ as well: a list that cannot be read is bad usage, exit 2, while a readable
// rate out of range, such as 0 or 101, is refused input, exit 3.
constexpr const char* kTransfer = R"(usage: qorvat plan|run transfer [regime options] [--settings FILE] DATABASE

Apply new VAT rates, the normal regime and then the reduced one, in one unit of work.
  --normal-old N        the tax category in use (default 0)
  --normal-to N         the category that receives the old rates (needed when the regime runs)
  --normal-rates H,L,S  up to three new rates: high, low, super-reduced ("24,13,6", "24,,6"),
                        numbers separated by commas; the comma parts the rates, so
                        inside a list the decimal point is '.' ("23.5,13"). A list
                        that is not numbers separated by commas is exit 2
  --reduced-old N       (default 1), --reduced-to N, --reduced-rates H,L,S: the same
  --settings FILE       the add-in's settings file: its default rates stand for the
                        regimes whose rates are not given; after a committed run the
                        old-rates categories are recorded in it, as the dialog does
A regime without any rate does not run. Refused (exit 3): a rate the rate boxes
refuse (0, a negative one, one above 100), no rate at all, a missing or negative
category, old-rates category equal to the one in use, a category outside the
host's list where the configuration gives it (valuelist.TradePerson.TaxCat;
without that list the preview and the question say the category has no name);
on the database, before the question, an old-rates category that already holds
rates (the copies would collide with them) or one that both regimes name.
)";

// The three ways to name the items are alternatives, as the bars in the usage line show.
// --current-category belongs to plan --offline alone because no database is there to read the
// present category from; online it comes from the items themselves. In this raw literal a closing
// parenthesis directly followed by a double quote would end the string, so the examples may hold
// the two only in the other order, as the usage line does.
constexpr const char* kItems = R"(usage: qorvat plan|run items (--keys "12,15" | --item-codes "C,C" | --select "select aa from material where ...") --new-category N DATABASE

Change the VAT category of the items (and of the items of selected item groups).
  --keys K,K,...        the items' keys: whole numbers separated by commas (blanks allowed)
  --item-codes C,C,...  the items' codes, as the application shows them: read from the
                        items before the question; refused (exit 3) when a code names no
                        item or more than one
  --select STATEMENT    a statement that begins with select and yields the keys
The current category is read as the item check reads it: the count of distinct
categories must not exceed 1, then the category itself. Refused (exit 3), before
the question: items of several categories, a null category, a new category below 0
or equal to the current, one outside the host's list where the configuration gives
it (valuelist.SKMaterial.VATCtgr), keys that match no item (they are named), a
statement that selects none.
  --current-category N  with plan --offline only: the category the items are taken to share
)";

}  // namespace

std::string JournalHelpText() { return kJournal; }

std::string UsageText() {
    // Copied into a std::string for find and substr.
    const std::string program = kProgram;
    const std::size_t start = program.find("usage:");
    // The length runs to the first newline of the blank line and takes that one in, so the last
    // usage line ends properly and the empty line stays out. Without a blank line, npos + 1 wraps
    // to 0 and the count becomes huge, which substr clips to the end of the text. Without "usage:"
    // substr would throw std::out_of_range.
    return program.substr(start, program.find("\n\n", start) + 1 - start);
}

// Starting from a std::string makes each + join text, where two plain literals could not be added.
std::string VersionText() { return std::string("qorvat ") + journal::AddinVersion() + "\n"; }

std::string HelpText(const Invocation& invocation) {
    // The procedure is asked about before the mode, since it is the narrower word: "run switch
    // --help" gives the text of switch, not that of run. The text is the same under plan and run.
    // A new Procedure needs a case here, or its help falls through to the mode's text.
    if (invocation.procedure) {
        switch (*invocation.procedure) {
            case Procedure::Switch: return kSwitch;
            case Procedure::Transfer: return kTransfer;
            case Procedure::Items: return kItems;
        }
    }
    // Reached when no procedure was named: "plan --help" ends here, and a bare --help goes on to
    // the program's text.
    if (invocation.mode) return *invocation.mode == Mode::Plan ? kPlan : kRun;
    return kProgram;
}

}  // namespace qor::qorvat
