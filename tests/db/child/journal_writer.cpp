// journal_writer FILE TAG COUNT: appends COUNT records of a run tagged TAG
// to the journal FILE as fast as it can, then prints "done". Two of them at
// once show whether records stay whole.
#include <cstdio>
#include <string>

#include "journal/record_format.h"
#include "posix_journal_file.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string tag = argv[2];
    const int count = std::stoi(argv[3]);
    qor::journal::RunRecord record;
    record.procedure = tag;
    // Well beyond what one pipe-sized write is promised to keep whole.
    record.keyStatement = std::string(70000, tag.front());
    for (int i = 0; i < count; ++i) {
        record.statements = {{tag + " " + std::to_string(i), std::nullopt, 0, 0, std::nullopt, ""}};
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
