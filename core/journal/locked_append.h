// The append of one record to a journal file that other processes, and other
// machines on a share, append to as well. The platform opens the file and
// gives the few calls below; the order of them, which keeps every record
// whole and every earlier record readable, is the same on every platform.
//
// The lock taken here is the component's one lock. It is held for one write
// and it is bounded: a lock that another writer never gives up (a stale lock
// on a network share) costs the record, never the host's dialog.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace qor::journal {

enum class LockTry { Taken, Busy, Failed };

// One journal file, open for appending. A failing call says why in error:
// the call's name and the system's text.
class JournalFile {
public:
    virtual ~JournalFile() = default;
    // The whole file, exclusive, without waiting: Busy while another holds it.
    virtual LockTry TryLock(std::string& error) = 0;
    virtual void Unlock() noexcept = 0;
    // The size, and the last byte when the file has one.
    virtual bool End(uint64_t& size, std::optional<char>& lastByte, std::string& error) = 0;
    // Writes text at the end of the file; false when not all of it got there.
    virtual bool Write(std::string_view text, std::string& error) = 0;
    // Cuts the file back to size, where the rights of this writer allow it.
    virtual bool CutBack(uint64_t size, std::string& error) = 0;
};

// How long a lock is asked for before the record is given up, and the clock
// and the pause between tries (a test runs the bound on a clock of its own).
struct LockPatience {
    std::chrono::milliseconds bound{2000};
    std::chrono::milliseconds step{50};
    std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
    std::function<void(std::chrono::milliseconds)> pause = [](std::chrono::milliseconds span) {
        std::this_thread::sleep_for(span);
    };
};

// Under the lock: looks at the last byte, starts the record on a line of its
// own when the file ends in a fragment (a write cut short, a hand edit),
// writes it, and when the write fails cuts the file back to its size before
// the write. An empty text only opens and locks: the file's probe.
bool AppendLocked(JournalFile& file, std::string_view text, const LockPatience& patience, std::string& error);

}  // namespace qor::journal
