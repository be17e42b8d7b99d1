#include "run_journal/posix_journal_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "journal/file_journal.h"

namespace qor::posix {
namespace {

std::string Failed(const char* call) { return std::string(call) + ": " + std::strerror(errno); }

// The call, made again for as long as a signal cuts it short: its result,
// -1 with errno set when it failed for another reason.
template <class Call>
auto Uninterrupted(Call call) {
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR) return result;
    }
}

// Open file description locks where the system has them: they belong to this
// open file, not to the process, and they conflict with the process-owned
// record locks that Wine's server sets for its clients' LockFileEx.
#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK;
#else
constexpr int kSetLock = F_SETLK;
#endif

class PosixJournalFile : public journal::JournalFile {
public:
    PosixJournalFile(int fd, bool readable) : fd_(fd), readable_(readable) {}
    PosixJournalFile(const PosixJournalFile&) = delete;
    PosixJournalFile& operator=(const PosixJournalFile&) = delete;
    ~PosixJournalFile() override { close(fd_); }

    journal::LockTry TryLock(std::string& error) override {
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        whole.l_start = 0;
        whole.l_len = 0;  // to the end, however far the file grows
        if (Uninterrupted([&] { return fcntl(fd_, kSetLock, &whole); }) == 0) return journal::LockTry::Taken;
        error = Failed("fcntl");
        return errno == EAGAIN || errno == EACCES ? journal::LockTry::Busy : journal::LockTry::Failed;
    }

    void Unlock() noexcept override {
        struct flock whole {};
        whole.l_type = F_UNLCK;
        whole.l_whence = SEEK_SET;
        fcntl(fd_, kSetLock, &whole);
    }

    bool End(uint64_t& size, std::optional<char>& lastByte, std::string& error) override {
        struct stat status {};
        if (fstat(fd_, &status) != 0) {
            error = Failed("fstat");
            return false;
        }
        size = static_cast<uint64_t>(status.st_size);
        lastByte.reset();
        if (size == 0 || !readable_) return true;
        char byte = 0;
        const ssize_t n = Uninterrupted([&] { return pread(fd_, &byte, 1, static_cast<off_t>(size - 1)); });
        if (n != 1) {
            error = n < 0 ? Failed("pread") : "pread: the file ended early";
            return false;
        }
        lastByte = byte;
        return true;
    }

    bool Write(std::string_view text, std::string& error) override {
        // O_APPEND puts every write at the end; the lock keeps a writer that
        // needs more than one write() (a signal, a nearly full disk) whole.
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = Uninterrupted([&] { return write(fd_, text.data() + done, text.size() - done); });
            if (n <= 0) {
                error = n < 0 ? Failed("write") : "write: nothing was written";
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    bool CutBack(uint64_t size, std::string& error) override {
        if (Uninterrupted([&] { return ftruncate(fd_, static_cast<off_t>(size)); }) == 0) return true;
        error = Failed("ftruncate");
        return false;
    }

private:
    int fd_;
    bool readable_;
};

}  // namespace

journal::Stamp JournalStamp() {
    journal::Stamp stamp;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    stamp.localTime = journal::LocalTimeText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                             local.tm_min, local.tm_sec, static_cast<int>(millis), local.tm_gmtoff / 60);
    if (const passwd* entry = getpwuid(geteuid())) stamp.user = entry->pw_name;
    else if (const char* name = std::getenv("USER")) stamp.user = name;
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) stamp.computer = host;
    return stamp;
}

std::unique_ptr<journal::JournalFile> OpenJournalFile(const std::filesystem::path& file, std::string& error) {
    // Read access only to see the last byte; a file this user may only
    // write is still appended to, without that look.
    bool readable = true;
    int fd = open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EACCES) {
        readable = false;
        fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    }
    if (fd < 0) {
        error = Failed("open");
        return nullptr;
    }
    return std::make_unique<PosixJournalFile>(fd, readable);
}

bool AppendWholeRecord(const std::filesystem::path& file, std::string_view text, std::string& error) {
    const std::unique_ptr<journal::JournalFile> out = OpenJournalFile(file, error);
    if (!out) return false;
    return journal::AppendLocked(*out, text, journal::LockPatience{}, error);
}

}  // namespace qor::posix
