#pragma once
// Runs the built velmora executable as a user would and keeps what it printed.

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/core/TextFile.h"
#include "common/testsupport/TempDir.h"

namespace velmora::test {

struct ProcessResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// velmora with `args`, stdin closed; stdout and stderr captured to files so a
// test can check that an error is exactly one line.
inline ProcessResult runVelmora(const std::vector<std::string>& args) {
    static TempDir captures;
    std::string command;
    // A sanitizer build of the command reports the system libraries' leaks at
    // exit unless it is given the project's suppressions.
    if (!std::getenv("LSAN_OPTIONS"))
        command += "LSAN_OPTIONS=" + shellQuoted(std::string("suppressions=") + VELMORA_SOURCE_DIR +
                                                 "/lsan.supp:print_suppressions=0") + " ";
    command += shellQuoted(VELMORA_EXECUTABLE);
    for (const std::string& a : args) command += " " + shellQuoted(a);
    const std::string out = captures.file("out.txt"), err = captures.file("err.txt");
    command += " </dev/null >" + shellQuoted(out) + " 2>" + shellQuoted(err);
    const int raw = std::system(command.c_str());
    ProcessResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = readFileBytes(out);
    result.err = readFileBytes(err);
    return result;
}

inline int lineCount(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

}  // namespace velmora::test
