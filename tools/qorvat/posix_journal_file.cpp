/*
 * Supplies a journal with the time and origin of a record, and with an append that holds an
 * exclusive lock while it writes. The two functions are independent: the stamp asks the system
 * afresh on each call, and the append opens, locks, writes, unlocks and closes the file each time,
 * keeping nothing between records.
 */
#include "posix_journal_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "journal/file_journal.h"

namespace qor::posix {
namespace {

// Closes the descriptor on every return path; a failed open (-1) is left alone. Copying is
// forbidden because two owners would close the same number twice.
struct OwnedDescriptor {
    int fd;
    explicit OwnedDescriptor(int descriptor) : fd(descriptor) {}
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    ~OwnedDescriptor() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

journal::Stamp JournalStamp() {
    journal::Stamp stamp;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_year counts from 1900 and tm_mon from 0, while tm_gmtoff is in seconds: 7200 becomes 120
    // minutes.
    stamp.localTime = journal::LocalTimeText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                             local.tm_min, local.tm_sec, static_cast<int>(millis), local.tm_gmtoff / 60);
    // The account the process acts as comes first; USER serves only when that account has no
    // entry.
    if (const passwd* entry = getpwuid(geteuid())) stamp.user = entry->pw_name;
    else if (const char* name = std::getenv("USER")) stamp.user = name;
    // Zeroed and offered one byte short, so the name ends in a null even if it is cut.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) stamp.computer = host;
    return stamp;
}

bool AppendWholeRecord(const std::filesystem::path& file, std::string_view text, std::string& error) {
    // O_APPEND puts every write at the end; the lock keeps a writer that
    // needs more than one write() (a full disk, a signal) from being split.
    const OwnedDescriptor out{open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644)};
    if (out.fd < 0) {
        error = std::string("open: ") + std::strerror(errno);
        return false;
    }
    if (flock(out.fd, LOCK_EX) != 0) {
        error = std::string("flock: ") + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text; done marks where the next call goes on.
        const ssize_t n = write(out.fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The message is built before unlocking, since flock could change errno.
            error = std::string("write: ") + std::strerror(errno);
            flock(out.fd, LOCK_UN);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    flock(out.fd, LOCK_UN);
    return true;
}

}  // namespace qor::posix
