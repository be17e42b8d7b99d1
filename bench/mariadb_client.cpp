/*
 * Puts the script in a temporary file, has the shell feed that file to the client as standard
 * input, and gathers the client's standard output through a pipe until it closes. The exit status
 * is known only then, so a failed run throws and its partial output is dropped.
 */
#include "bench/mariadb_client.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace qor::tools {
namespace {

// A quote inside the text closes the string, adds an escaped quote and opens it again: a'b becomes
// 'a'\''b', which the shell reads as one word.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A script file that is gone when the run is over.
class ScriptFile {
public:
    explicit ScriptFile(const std::string& text) {
        std::string pattern = (std::filesystem::temp_directory_path() / "qor-bench-XXXXXX").string();
        // mkstemp fills in the XXXXXX in place and creates the file, so the name is already taken
        // when the stream reopens it by path.
        const int fd = mkstemp(pattern.data());
        if (fd < 0) throw std::runtime_error("cannot make a temporary script file");
        close(fd);
        path_ = pattern;
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~ScriptFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

std::string RunClientScript(const std::string& socket, const std::string& script) {
    const ScriptFile file(script);
    const std::string command = "mariadb --no-defaults --default-character-set=utf8mb4 -uroot -N -B --socket=" +
                                Quote(socket) + " < " + Quote(file.path());
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) throw std::runtime_error("cannot start the mariadb client");
    std::string out;
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) out.append(buffer.data(), got);
    // release() gives the stream up, so that pclose runs here once for its status and not again in
    // the destructor.
    const int status = pclose(pipe.release());
    if (status != 0) throw std::runtime_error("the mariadb client failed (status " + std::to_string(status) + ")");
    return out;
}

}  // namespace qor::tools
