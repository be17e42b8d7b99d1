/*
 * Appends one record to a shared file as a single locked step. AppendLocked polls for the lock
 * through TakeLock, leaves its release to HeldLock, reads the file's size and last byte, and then
 * writes. That size is what a failed write is cut back to, so locking, looking and writing must
 * keep this order. Failures come back as false, with the reasons joined by "; " in error.
 */
#include "journal/locked_append.h"

#include <algorithm>

namespace qor::journal {
namespace {

class HeldLock {
public:
    explicit HeldLock(JournalFile& file) : file_(file) {}
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    ~HeldLock() { file_.Unlock(); }

private:
    JournalFile& file_;
};

// Rounds to the nearest tenth and drops a zero tenth: 2040 ms gives 20 tenths and "2 s", 2060 ms
// gives 21 and "2,1 s".
std::string Seconds(std::chrono::milliseconds span) {
    const long long tenths = (span.count() + 50) / 100;
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10) text.append(",").append(std::to_string(tenths % 10));
    return text.append(" s");
}

bool TakeLock(JournalFile& file, const LockPatience& patience, std::string& error) {
    const auto started = patience.now();
    for (;;) {
        std::string busy;
        switch (file.TryLock(busy)) {
            case LockTry::Taken: return true;
            case LockTry::Failed: error = busy; return false;
            case LockTry::Busy: break;
        }
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(patience.now() - started);
        if (waited >= patience.bound) {
            error = busy;
            if (!error.empty()) error.append("; ");
            error.append("το αρχείο έμεινε κλειδωμένο από άλλον για ")
                .append(Seconds(waited))
                .append(" και η εγγραφή εγκαταλείφθηκε");
            return false;
        }
        // The last pause shrinks to what is left of the bound: with 2000 and 50, a try at 1980 ms
        // pauses for 20, and the lock is tried once more before giving up.
        patience.pause(std::min(patience.step, patience.bound - waited));
    }
}

}  // namespace

bool AppendLocked(JournalFile& file, std::string_view text, const LockPatience& patience, std::string& error) {
    if (!TakeLock(file, patience, error)) return false;
    const HeldLock held(file);
    if (text.empty()) return true;

    uint64_t size = 0;
    std::optional<char> lastByte;
    std::string unread;
    // A file whose end cannot be read still takes the record, only without
    // the fresh line and the cut-back that the size allows.
    const bool known = file.End(size, lastByte, unread);
    if (known && lastByte && *lastByte != '\n' && !file.Write("\r\n", error)) {
        std::string cut;
        if (!file.CutBack(size, cut)) error.append("; ").append(cut);
        return false;
    }
    if (file.Write(text, error)) return true;
    // Without a known size there is nothing to cut back to: size may still be 0, and cutting to
    // that would empty the file.
    if (!known) {
        error.append("; ").append(unread);
        return false;
    }
    std::string cut;
    if (file.CutBack(size, cut))
        error += "; το αρχείο επανήλθε στο μέγεθος που είχε πριν από την εγγραφή";
    else
        error.append("; ό,τι γράφτηκε μένει και η επόμενη εγγραφή αρχίζει σε νέα γραμμή (").append(cut).append(")");
    return false;
}

}  // namespace qor::journal
