#pragma once
// A job file: many velmora runs in one CSV, for velmora run. Its header is
// "subcommand,input,output,options"; each further line names one run:
//
//   audrin,corpus/s001.flac,out/s001_p07.wav,--profile p07.xml
//
// and stands for the command line "velmora audrin corpus/s001.flac
// out/s001_p07.wav --profile p07.xml" (for movra: "velmora movra --image INPUT
// --csv OUTPUT OPTIONS"). The options are the rest of the line, split into
// words at spaces; quotes ("..." or '...') keep spaces in a word. No shell is
// involved. Blank lines and lines starting with '#' are left out.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/core/CsvText.h"

namespace velmora::cli {

struct JobLine {
    int lineNumber = 0;  // in the file, the header being line 1
    std::string subcommand;
    std::string input;
    std::string output;
    std::vector<std::string> options;

    // The velmora arguments (after the program name) this line stands for.
    std::vector<std::string> arguments() const;
};

// A job file that cannot be used; the message names every bad line.
struct JobFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The subcommands a job line may name.
const std::vector<std::string>& jobSubcommands();

// Reads the lines of a job file and checks what can be checked without the
// subcommands' parsers: the header, the fields, known subcommands, no output
// named twice or the same as its input (compared as the files the paths
// resolve to, however they are spelled). A UTF-8 byte-order mark at the start
// is left out. Throws JobFileError; with `badLines`, a bad line is listed there
// instead and the others are read.
struct BadJobLine {
    int lineNumber = 0;
    std::string problem;  // "line N: ..."
};
std::vector<JobLine> readJobFile(const std::string& path, std::vector<BadJobLine>* badLines = nullptr);

// "job file "PATH": " and the first problems, one per line ("line N: ..."),
// with a count of those left out.
std::string badLinesMessage(const std::string& path, const std::vector<std::string>& problems);

// The words of an options field; throws std::invalid_argument on an unclosed quote.
std::vector<std::string> splitOptionWords(const std::string& text);

// Shard K of N: a fixed partition of the job lines, the same on every machine.
// Lines are dealt round-robin, so a shard gets a fair mix of the file.
struct Shard {
    int index = 1;  // K, from 1
    int count = 1;  // N
};
// "K/N" with 1 <= K <= N; throws std::invalid_argument otherwise.
Shard parseShard(const std::string& text);
// Whether the job line at `position` (0 for the first line after the header)
// belongs to `shard`.
bool inShard(std::size_t position, const Shard& shard);

// The fields of one CSV line ("" inside quotes is a quote). Throws
// std::invalid_argument on a quote left open.
std::vector<std::string> splitCsvLine(const std::string& line);

}  // namespace velmora::cli
