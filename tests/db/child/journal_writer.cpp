// journal_writer FILE TAG COUNT [after-first]: appends COUNT records of a run
// tagged TAG to the journal FILE as fast as it can, then prints "done". Two
// of them at once show whether records stay whole. after-first: waits until
// another writer has begun (FILE is not empty), so that a slower starter,
// such as a Wine process, is sure to be writing at the same time.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <string>

#include "journal/record_format.h"
#include "run_journal/posix_journal_file.h"

int main(int argc, char** argv) {
    if (argc != 4 && !(argc == 5 && std::string(argv[4]) == "after-first")) return 2;
    if (argc == 5) {
        const auto empty = [&] {
            std::error_code missing;
            const auto size = std::filesystem::file_size(argv[1], missing);
            return missing || size == 0;
        };
        for (int i = 0; i < 1200 && empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string tag = argv[2];
    const int count = std::stoi(argv[3]);
    qor::journal::RunRecord record;
    record.procedure = tag;
    // Well beyond what one pipe-sized write is promised to keep whole.
    record.keyStatement = std::string(70000, tag.front());
    for (int i = 0; i < count; ++i) {
        record.statements = {{tag + " " + std::to_string(i), std::nullopt, 0, 0, std::nullopt, "", {}}};
        std::string error;
        if (!qor::posix::AppendWholeRecord(argv[1], qor::journal::FormatRecord(record), error)) {
            std::printf("failed: %s\n", error.c_str());
            return 1;
        }
    }
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
