// velmora run: the lines of a job file (cli/jobs/JobFile.h), one shard of them, J at
// a time in one process; or, with --merge-logs, the shards' logs joined.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "cli/Commands.h"
#include "cli/jobs/JobFile.h"
#include "cli/jobs/JobLog.h"
#include "cli/WorkQueue.h"
#include "common/core/TextFile.h"

namespace velmora::cli {

namespace {

namespace fs = std::filesystem;

struct RunOptions {
    std::string jobFile;
    std::string shard = "1/1";
    int jobs = 0;
    std::string logFolder;
    bool mergeLogs = false;
};

using AddCommand = Command (*)(CLI::App&);

// The line's own subcommand parser, as the command line would use it; throws
// CLI::ParseError for options it refuses.
CommandAction parseJobLine(const JobLine& line) {
    static const std::map<std::string, AddCommand> adders{
        {"optrel", addOptrelCommand}, {"movra", addMovraCommand}, {"audrin", addAudrinCommand},
        {"adapt", addAdaptCommand}};
    CLI::App app{"", "velmora"};
    app.require_subcommand(1, 1);
    const Command command = adders.at(line.subcommand)(app);
    std::vector<std::string> args = line.arguments();
    std::reverse(args.begin(), args.end());  // the order CLI11 takes a vector in
    app.parse(args);
    return command.prepare;
}

// A job line with the action its parser gave.
struct ParsedLine {
    const JobLine* line;
    CommandAction prepare;
};

// Every line through its parser before anything runs, so a bad line stops the
// whole file, on every shard alike. Keeps the actions of the lines at the
// positions `keep` accepts.
std::vector<ParsedLine> checkEveryLine(const std::vector<JobLine>& lines, const std::string& jobFile,
                                       const std::function<bool(std::size_t)>& keep) {
    std::vector<std::string> problems;
    std::vector<ParsedLine> kept;
    for (std::size_t position = 0; position < lines.size(); ++position) {
        const JobLine& line = lines[position];
        try {
            CommandAction prepare = parseJobLine(line);
            if (keep(position)) kept.push_back({&line, std::move(prepare)});
        } catch (const CLI::ParseError& e) {
            problems.push_back("line " + std::to_string(line.lineNumber) + ": " + line.subcommand + ": " + e.what());
        }
    }
    if (!problems.empty()) throw UsageError(badLinesMessage(jobFile, problems));
    return kept;
}

// Where the logs go unless --logs says: the folder of the first line's output.
std::string logFolderOf(const RunOptions& o, const std::vector<JobLine>& lines) {
    if (!o.logFolder.empty()) return o.logFolder;
    if (lines.empty()) return ".";
    const fs::path folder = fs::path(lines.front().output).parent_path();
    return folder.empty() ? "." : folder.string();
}

void makeFolderFor(const std::string& file) {
    const fs::path folder = fs::path(file).parent_path();
    if (folder.empty()) return;
    std::error_code ec;
    fs::create_directories(folder, ec);
}

// What a run killed while writing `output` left beside it: the whole-file
// writers' temporaries and a picture's partial file. Removed before the line
// runs again, so a restarted shard leaves only whole outputs behind.
void removeLeftoversOf(const std::string& output) {
    const fs::path path(output);
    const std::string partial = fs::path(partialPictureOf(output)).filename().string();
    std::error_code ec;
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ec) && (name == partial || isTemporaryOf(name, output))) fs::remove(entry.path(), ec);
    }
}

// The counts of a shard's run, drawn as one line on stderr when it is a terminal.
class RunProgress {
public:
    RunProgress(std::string label, std::size_t total)
        : m_label(std::move(label)), m_total(total), m_drawn(isatty(STDERR_FILENO) == 1) {}

    void skipped() { count(m_skipped); }
    void done() { count(m_done); }
    void failed(int line, const std::string& message) {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_failed;
        clear();
        std::fprintf(stderr, "velmora run: line %d: %s\n", line, message.c_str());
        draw();
    }
    void finish(const std::string& log) {
        std::lock_guard<std::mutex> lock(m_mutex);
        clear();
        std::fprintf(stderr, "velmora run: %s: %zu lines: %zu run, %zu done before, %zu failed (log: %s)\n",
                     m_label.c_str(), m_total, m_done, m_skipped, m_failed, log.c_str());
        m_drawn = false;
    }
    std::size_t failures() const { return m_failed; }

private:
    void count(std::size_t& counter) {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++counter;
        draw();
    }
    void clear() {
        if (m_drawn) std::fprintf(stderr, "\r\033[K");
    }
    void draw() {
        if (!m_drawn) return;
        const std::size_t finished = m_done + m_skipped + m_failed;
        std::fprintf(stderr, "\r%s: %zu of %zu lines (%zu done before, %zu failed)", m_label.c_str(), finished,
                     m_total, m_skipped, m_failed);
        std::fflush(stderr);
    }

    std::mutex m_mutex;
    std::string m_label;
    std::size_t m_total;
    bool m_drawn;
    std::size_t m_done = 0, m_skipped = 0, m_failed = 0;
};

int runShard(const RunOptions& o, const Shard& shard, const std::vector<JobLine>& lines,
             const std::vector<ParsedLine>& mine) {
    const std::string logPath = (fs::path(logFolderOf(o, lines)) / shardLogName(o.jobFile, shard)).string();
    makeFolderFor(logPath);
    std::optional<JobLog> opened;
    try {
        opened.emplace(logPath);
    } catch (const FileError& e) {
        throw InputError(std::string("log: ") + e.what());
    }
    JobLog& log = *opened;

    // The lines' own progress bars would fight over the terminal line.
    ProgressBar::silenceAll();
    RunProgress progress("shard " + std::to_string(shard.index) + "/" + std::to_string(shard.count), mine.size());
    using Clock = std::chrono::steady_clock;
    auto finishLine = [&](const JobLine& line, Clock::time_point start, int status, const std::string& message) {
        const std::string seconds = secondsText(std::chrono::duration<double>(Clock::now() - start).count());
        const bool ok = status == kExitOk;
        try {
            log.append({line.lineNumber, ok ? "done" : "failed", seconds, message});
        } catch (const FileError& e) {
            progress.failed(line.lineNumber, std::string("log: ") + e.what());
        }
        if (ok) progress.done();
        else progress.failed(line.lineNumber, message);
    };
    // A line's failure, whatever it threw, is the line's and not the run's.
    auto guarded = [](auto&& step, std::string& message) -> std::optional<decltype(step())> {
        try {
            return step();
        } catch (const std::exception& e) {
            message = e.what();
        } catch (...) {
            message = "an unknown failure";
        }
        return std::nullopt;
    };

    const int workers = o.jobs > 0 ? o.jobs : int(std::max(1u, std::thread::hardware_concurrency()));
    {
        WorkQueue queue(workers);
        for (const auto& [line, prepare] : mine) {
            // Outputs are written whole, so one that exists is a finished run.
            if (fileExists(line->output)) {
                progress.skipped();
                continue;
            }
            const Clock::time_point start = Clock::now();
            std::string message;
            makeFolderFor(line->output);
            removeLeftoversOf(line->output);
            // Set-up that needs the forms happens here, on the main thread.
            const std::optional<CommandWork> work = guarded(prepare, message);
            if (!work) {
                finishLine(*line, start, kExitBadInput, message);
                continue;
            }
            queue.submit([line = line, start, work = *work, &finishLine, &guarded] {
                std::string message;
                const std::optional<int> status = guarded(work, message);
                finishLine(*line, start, status.value_or(kExitBadInput), message);
            });
        }
        queue.finish();
    }
    progress.finish(log.path());
    return progress.failures() == 0 ? kExitOk : kExitBadInput;
}

int mergeLogs(const RunOptions& o, const std::vector<JobLine>& lines) {
    const std::string folder = logFolderOf(o, lines);
    std::vector<std::vector<JobLogEntry>> logs;
    for (const std::string& path : shardLogsIn(folder, o.jobFile)) {
        try {
            logs.push_back(readJobLog(path));
        } catch (const FileError& e) {
            throw InputError(std::string("log: ") + e.what());
        }
    }
    const std::map<int, JobLogEntry> known = joinLogEntries(logs);

    std::vector<std::string> merged{"line,status,seconds,message"};
    std::size_t done = 0;
    for (const JobLine& line : lines) {
        const auto found = known.find(line.lineNumber);
        const JobLogEntry entry = found == known.end() ? JobLogEntry{line.lineNumber, "not run", "", ""} : found->second;
        // The output is the truth: it is written whole or not at all.
        if (fileExists(line.output)) {
            ++done;
            merged.push_back(std::to_string(line.lineNumber) + ",done," + (entry.status == "done" ? entry.seconds : "") + ",");
            continue;
        }
        const std::string& status = entry.status;
        const std::string& message = entry.message;
        merged.push_back(std::to_string(line.lineNumber) + "," + status + "," + entry.seconds + "," + csvField(message));
        std::printf("line %d: %s: %s%s\n", line.lineNumber, line.output.c_str(),
                    status == "done" ? "done, but the output is missing" : status.c_str(),
                    message.empty() ? "" : (": " + message).c_str());
    }
    const std::string mergedPath = (fs::path(folder) / mergedLogName(o.jobFile)).string();
    try {
        writeLines(mergedPath, merged);
    } catch (const FileError& e) {
        throw InputError(std::string("log: ") + e.what());
    }
    std::fprintf(stderr, "velmora run: %zu of %zu lines done, from %zu shard logs (merged: %s)\n", done,
                 lines.size(), logs.size(), mergedPath.c_str());
    return done == lines.size() ? kExitOk : kExitBadInput;
}

int runJobFile(const RunOptions& o) {
    requireReadableFile(o.jobFile, "job file");
    std::vector<JobLine> lines;
    try {
        lines = readJobFile(o.jobFile);
    } catch (const JobFileError& e) {
        throw UsageError(e.what());
    }
    if (o.mergeLogs) {
        checkEveryLine(lines, o.jobFile, [](std::size_t) { return false; });
        return mergeLogs(o, lines);
    }
    Shard shard;
    try {
        shard = parseShard(o.shard);
    } catch (const std::invalid_argument& e) {
        throw UsageError(std::string("--shard: ") + e.what());
    }
    const std::vector<ParsedLine> mine =
        checkEveryLine(lines, o.jobFile, [&](std::size_t position) { return inShard(position, shard); });
    return runShard(o, shard, lines, mine);
}

}  // namespace

Command addRunCommand(CLI::App& app) {
    auto o = std::make_shared<RunOptions>();
    CLI::App* sub = app.add_subcommand(
        "run", "Run the lines of a job file (CSV: subcommand,input,output,options), skipping lines whose output "
               "exists, and log each run; or join the shards' logs.");
    sub->add_option("JOBFILE", o->jobFile, "job file: a header \"subcommand,input,output,options\", one run per line")
        ->required();
    auto* shard = sub->add_option("--shard", o->shard, "run only shard K of N (a fixed round-robin partition), e.g. 2/8");
    auto* jobs = sub->add_option("--jobs,-j", o->jobs, "lines run at a time (default: the number of cores)")
                     ->check(CLI::Range(1, 256));
    sub->add_option("--logs", o->logFolder, "folder of the logs (default: the folder of the first line's output)");
    auto* merge = sub->add_flag("--merge-logs", o->mergeLogs,
                                "join the shards' logs into one, list the lines not done; status 1 if any");
    merge->excludes(shard)->excludes(jobs);
    return {sub, [o] { return finished(runJobFile(*o)); }};
}

}  // namespace velmora::cli
