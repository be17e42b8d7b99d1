/*
 * Starts a program with its output tied to a pipe, hands that output back line by line, and
 * signals or reaps the process. The process id and the pipe's read end are the shared state: the
 * id is positive only while the child is unreaped, so Kill and Wait set it to -1 once they have
 * its status, and later calls then leave that process number alone. Output can still be read after
 * the child has been reaped.
 */
#include "child_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace qor::dbtest {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments, bool withErrors) {
    std::array<int, 2> pipeEnds{};
    if (pipe(pipeEnds.data()) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    if (withErrors) posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);

    // argv points into these copies, so they must stay unchanged until posix_spawn returns.
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int error = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this write end, read would never report end of file after the child
    // ended.
    close(pipeEnds[1]);
    if (error != 0) {
        close(pipeEnds[0]);
        pid_ = -1;
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(error));
    }
    output_ = pipeEnds[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) Kill();
    if (output_ >= 0) close(output_);
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Buffered text comes before the deadline check: if one read brings "a\nb\n", the next
        // call returns "b" without polling, even with a timeout of 0.
        if (const auto end = buffered_.find('\n'); end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd ready{output_, POLLIN, 0};
        const int n = poll(&ready, 1, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        std::array<char, 512> chunk{};
        const ssize_t got = read(output_, chunk.data(), chunk.size());
        if (got <= 0) return std::nullopt;
        buffered_.append(chunk.data(), static_cast<std::size_t>(got));
    }
}

int ChildProcess::Kill() {
    int status = 0;
    if (pid_ <= 0) return status;
    kill(pid_, SIGKILL);
    // A signal can interrupt the wait; giving up then would leave the child a zombie.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
}

void ChildProcess::Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
}

// Polls with WNOHANG every 20 ms, looking once before the deadline counts, so a timeout of 0 still
// reaps a child that has ended. A child already reaped gives nullopt too.
std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (pid_ <= 0) return std::nullopt;
        int status = 0;
        const pid_t ended = waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            pid_ = -1;
            return status;
        }
        if (ended < 0 && errno != EINTR) return std::nullopt;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace qor::dbtest
