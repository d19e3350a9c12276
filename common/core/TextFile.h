#pragma once
// Text and byte files as the suite uses them: lines read one by one (CR LF or LF),
// lines written with CR LF, appends that open, write one line and close, and
// whole-file writes that never leave a half-written file behind.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

bool fileExists(const std::string& path);

// All lines of a text file without their line ends; throws FileError when it
// cannot be opened.
std::vector<std::string> readLines(const std::string& path);
// The whole file as bytes; throws FileError when it cannot be read.
std::string readFileBytes(const std::string& path);

// The temporary a whole-file write of `path` goes through: beside it, named
// "NAME.tmp-PID-N", unique per process and per call.
std::string temporaryPathFor(const std::string& path);
// Whether the file name `name` (no folder) is such a temporary of `target`'s.
bool isTemporaryOf(const std::string& name, const std::string& target);

// Replaces the file with `bytes`: written to a temporary file beside it, then
// renamed over it, so the old content stays whole when anything fails. Throws
// FileError naming the file and the reason.
void writeFileAtomically(const std::string& path, std::string_view bytes);
// Replaces the file with the lines, each ended by CR LF.
void writeLines(const std::string& path, const std::vector<std::string>& lines);
// Opens the file for appending (creating it), writes the line and CR LF, closes
// it. Throws FileError when the file cannot be written.
void appendLine(const std::string& path, std::string_view line);
// Empties the file (creating it). Throws FileError when it cannot be written.
void truncateFile(const std::string& path);

}  // namespace velmora
