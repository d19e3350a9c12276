// velmora run: the lines of a job file (cli/jobs/JobFile.h), one shard of them, J at
// a time in one process; or, with --merge-logs, the shards' logs joined.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "cli/Commands.h"
#include "cli/StopSignals.h"
#include "cli/jobs/JobFile.h"
#include "cli/jobs/JobLog.h"
#include "cli/jobs/OutputFolders.h"
#include "common/core/TextFile.h"
#include "common/core/WorkerPool.h"

namespace velmora::cli {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kDefaultGraceSeconds = 20;

struct RunOptions {
    std::string jobFile;
    std::string shard = "1/1";
    int jobs = 0;
    std::string logFolder;
    bool mergeLogs = false;
    double grace = kDefaultGraceSeconds;
};

using AddCommand = Command (*)(CLI::App&);

const std::map<std::string, AddCommand>& lineCommands() {
    static const std::map<std::string, AddCommand> adders{
        {"optrel", addOptrelCommand}, {"movra", addMovraCommand}, {"audrin", addAudrinCommand},
        {"adapt", addAdaptCommand}};
    return adders;
}

void parseLine(CLI::App& app, const JobLine& line) {
    std::vector<std::string> args = line.arguments();
    std::reverse(args.begin(), args.end());  // the order CLI11 takes a vector in
    app.parse(args);
}

// What is wrong with a line, as its parser and its checks say; nothing when it
// is fine.
template <typename Step>
std::optional<std::string> problemOf(Step&& step) {
    try {
        step();
        return std::nullopt;
    } catch (const CLI::Success&) {
        // --help, --version: a job line runs, it shows nothing.
        return std::string("--help and --version have no place in a job line");
    } catch (const CLI::ParseError& e) {
        return std::string(e.what());
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

// The line subcommands' parsers, each made once and used for line after line:
// making a parser costs more than reading a line with it.
class LineChecker {
public:
    std::optional<std::string> problemWith(const JobLine& line) {
        Parser& parser = parserFor(line.subcommand);
        return problemOf([&] {
            parser.command.reset();
            parser.app->clear();
            parseLine(*parser.app, line);
            if (parser.command.check) parser.command.check();
        });
    }

private:
    struct Parser {
        std::unique_ptr<CLI::App> app;
        Command command;
    };
    Parser& parserFor(const std::string& subcommand) {
        Parser& parser = m_parsers[subcommand];
        if (!parser.app) {
            parser.app = std::make_unique<CLI::App>("", "velmora");
            parser.app->require_subcommand(1, 1);
            parser.command = lineCommands().at(subcommand)(*parser.app);
        }
        return parser;
    }
    std::map<std::string, Parser> m_parsers;
};

// Every line checked before anything runs, as far as it can be without running
// it: its parser, its option values, the kinds of its outputs, its input files.
// All bad lines, these and those the reader found, are reported together, on
// every shard alike.
void checkEveryLine(const std::vector<JobLine>& lines, std::vector<BadJobLine> badLines, const std::string& jobFile) {
    LineChecker checker;
    FileCheckMemo memo;
    for (const JobLine& line : lines)
        if (const std::optional<std::string> problem = checker.problemWith(line))
            badLines.push_back({line.lineNumber, "line " + std::to_string(line.lineNumber) + ": " + line.subcommand +
                                                     ": " + *problem});
    if (badLines.empty()) return;
    std::stable_sort(badLines.begin(), badLines.end(),
                     [](const BadJobLine& a, const BadJobLine& b) { return a.lineNumber < b.lineNumber; });
    std::vector<std::string> problems;
    for (const BadJobLine& bad : badLines) problems.push_back(bad.problem);
    throw UsageError(badLinesMessage(jobFile, problems));
}

// The line's action from a parser of its own: the action keeps the options.
CommandAction parsedAction(const JobLine& line) {
    CLI::App app{"", "velmora"};
    app.require_subcommand(1, 1);
    const Command command = lineCommands().at(line.subcommand)(app);
    parseLine(app, line);
    return command.prepare;
}

// Where the logs go unless --logs says: the folder of the first line's output.
std::string logFolderOf(const RunOptions& o, const std::vector<JobLine>& lines) {
    if (!o.logFolder.empty()) return o.logFolder;
    if (lines.empty()) return ".";
    const fs::path folder = fs::path(lines.front().output).parent_path();
    return folder.empty() ? "." : folder.string();
}

// The counts of a shard's run, drawn as one line on stderr when it is a terminal.
class RunProgress {
public:
    RunProgress(std::string label, std::size_t total)
        : m_label(std::move(label)), m_total(total), m_drawn(isatty(STDERR_FILENO) == 1) {}

    void skipped() { count(m_skipped); }
    void done() { count(m_done); }
    void interrupted(std::size_t lines) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_interrupted += lines;
        draw();
    }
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
        std::fprintf(stderr, "velmora run: %s: %zu lines: %zu run, %zu done before, %zu failed", m_label.c_str(),
                     m_total, m_done, m_skipped, m_failed);
        if (m_interrupted > 0) std::fprintf(stderr, ", %zu interrupted", m_interrupted);
        std::fprintf(stderr, " (log: %s)\n", log.c_str());
        m_drawn = false;
    }
    std::size_t failures() const { return m_failed; }
    std::size_t interruptions() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_interrupted;
    }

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

    mutable std::mutex m_mutex;
    std::string m_label;
    std::size_t m_total;
    bool m_drawn;
    std::size_t m_done = 0, m_skipped = 0, m_failed = 0, m_interrupted = 0;
};

// The shard's lines as the run goes. Each line is logged once, by whoever ends
// it: its worker, the main thread, or a stop; once the run is closed by a stop
// at the end of the grace period, nothing more is logged.
class ShardLines {
public:
    ShardLines(std::vector<const JobLine*> lines, JobLog& log, RunProgress& progress)
        : m_lines(std::move(lines)), m_states(m_lines.size(), State::Waiting), m_log(log), m_progress(progress) {}

    std::size_t size() const { return m_lines.size(); }
    const JobLine& operator[](std::size_t i) const { return *m_lines[i]; }

    void skip(std::size_t i) {
        std::lock_guard lock(m_mutex);
        m_states[i] = State::Ended;
        m_progress.skipped();
    }
    void start(std::size_t i) {
        std::lock_guard lock(m_mutex);
        if (m_states[i] == State::Waiting) m_states[i] = State::Running;
    }
    void finish(std::size_t i, bool ok, double seconds, const std::string& message) {
        std::lock_guard lock(m_mutex);
        if (m_closed || m_states[i] == State::Ended) return;
        m_states[i] = State::Ended;
        const JobLine& line = *m_lines[i];
        try {
            m_log.append({line.lineNumber, ok ? kLineDone : kLineFailed, secondsText(seconds), message});
        } catch (const FileError& e) {
            m_progress.failed(line.lineNumber, std::string("log: ") + e.what());
        }
        if (ok) m_progress.done();
        else m_progress.failed(line.lineNumber, message);
    }
    // Logs as interrupted the lines not started yet (whose outputs are not
    // there), and with `running` those still running; `closing` logs nothing
    // more after this. Returns how many.
    std::size_t interrupt(bool running, bool closing, const std::string& notStarted, const std::string& unfinished) {
        std::lock_guard lock(m_mutex);
        if (m_closed) return 0;
        std::vector<JobLogEntry> entries;
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            const bool waiting = m_states[i] == State::Waiting && !OutputFolders::isWhole(m_lines[i]->output);
            if (!waiting && !(running && m_states[i] == State::Running)) continue;
            entries.push_back({m_lines[i]->lineNumber, kLineInterrupted, "",
                               m_states[i] == State::Waiting ? notStarted : unfinished});
            m_states[i] = State::Ended;
        }
        m_closed = closing;
        try {
            m_log.append(entries);
        } catch (const FileError& e) {
            std::fprintf(stderr, "velmora run: log: %s\n", e.what());
        }
        m_progress.interrupted(entries.size());
        return entries.size();
    }

private:
    enum class State { Waiting, Running, Ended };
    std::vector<const JobLine*> m_lines;
    std::vector<State> m_states;
    JobLog& m_log;
    RunProgress& m_progress;
    mutable std::mutex m_mutex;
    bool m_closed = false;
};

// Waits for a stop signal; once one came, gives the running lines the grace
// period (a second signal ends it) and then calls `expire`, which ends the process.
class GraceWatch {
public:
    GraceWatch(double graceSeconds, std::function<void()> expire)
        : m_grace(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(graceSeconds))),
          m_expire(std::move(expire)), m_thread([this] { watch(); }) {}
    ~GraceWatch() { end(); }
    void end() {
        {
            std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }

private:
    void watch() {
        std::unique_lock lock(m_mutex);
        constexpr auto tick = std::chrono::milliseconds(50);
        while (!m_ended && StopSignals::received() == 0) m_changed.wait_for(lock, tick);
        if (m_ended) return;
        const Clock::time_point deadline = Clock::now() + m_grace;
        while (!m_ended && Clock::now() < deadline && StopSignals::count() < 2) m_changed.wait_for(lock, tick);
        if (!m_ended) m_expire();
    }

    Clock::duration m_grace;
    std::function<void()> m_expire;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ended = false;
    std::thread m_thread;
};

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A line's failure, whatever it threw, is the line's and not the run's.
template <typename Step>
auto guarded(Step&& step, std::string& message) -> std::optional<decltype(step())> {
    try {
        return step();
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "an unknown failure";
    }
    return std::nullopt;
}

int runShard(const RunOptions& o, const Shard& shard, const std::vector<JobLine>& lines) {
    std::vector<const JobLine*> mine;
    for (std::size_t position = 0; position < lines.size(); ++position)
        if (inShard(position, shard)) mine.push_back(&lines[position]);

    OutputFolders folders;
    const std::string logPath = (fs::path(logFolderOf(o, lines)) / shardLogName(o.jobFile, shard)).string();
    folders.makeFolderFor(logPath);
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
    ShardLines shardLines(std::move(mine), log, progress);
    StopSignals signals;
    auto stoppedBy = [] { return std::string("interrupted by ") + StopSignals::name(); };

    const int workers = workersFor(o.jobs);
    // Threads for the lines, and for the work inside them (an analysis, a
    // sound's two channels) while fewer lines than CPUs run.
    WorkerPool::shared().reserve(std::max(workers, availableCpus()));
    TaskLimit running(workers);
    GraceWatch watch(o.grace, [&] {
        shardLines.interrupt(true, true, stoppedBy() + " before it started",
                             stoppedBy() + ": still running after the grace period of " + secondsText(o.grace) + " s");
        progress.finish(log.path());
        std::_Exit(StopSignals::exitStatus());
    });

    auto stopRequested = [] { return StopSignals::received() != 0; };
    for (std::size_t i = 0; i < shardLines.size() && !stopRequested(); ++i) {
        const JobLine& line = shardLines[i];
        // Outputs are written whole, so one that is there is a finished run.
        if (folders.isDone(line.output)) {
            shardLines.skip(i);
            continue;
        }
        if (!running.waitForRoom(stopRequested)) break;
        // The line's own time: its set-up here and its work on a worker, never
        // the time it waited for one.
        const Clock::time_point start = Clock::now();
        folders.makeFolderFor(line.output);
        std::error_code ec;
        for (const std::string& leftover : folders.leftoversOf(line.output)) fs::remove(leftover, ec);
        shardLines.start(i);
        std::string message;
        // Set-up that needs the forms happens here, on the main thread.
        std::optional<CommandWork> work = guarded([&] { return parsedAction(line)(); }, message);
        const double setUp = secondsSince(start);
        if (!work) {
            shardLines.finish(i, false, setUp, message);
            continue;
        }
        running.post([&shardLines, i, setUp, work = std::move(*work)] {
            const Clock::time_point begun = Clock::now();
            std::string message;
            const std::optional<int> status = guarded(work, message);
            if (status && *status != kExitOk && message.empty()) message = "exit status " + std::to_string(*status);
            shardLines.finish(i, status == kExitOk, setUp + secondsSince(begun), message);
        });
    }
    if (stopRequested()) shardLines.interrupt(false, false, stoppedBy() + " before it started", "");
    running.waitAll();
    watch.end();
    progress.finish(log.path());
    if (progress.interruptions() > 0) return StopSignals::exitStatus();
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

    // The outputs are the truth: they are written whole or not at all. The
    // merged log and the list printed say the same of every line.
    OutputFolders outputs;
    std::vector<std::string> merged{"line,status,seconds,message"};
    std::size_t done = 0;
    for (const JobLine& line : lines) {
        const auto found = known.find(line.lineNumber);
        JobLogEntry entry = found == known.end() ? JobLogEntry{line.lineNumber, "not run", "", ""} : found->second;
        if (outputs.isDone(line.output)) {
            ++done;
            merged.push_back(std::to_string(line.lineNumber) + "," + kLineDone + "," +
                             (entry.status == kLineDone ? entry.seconds : "") + ",");
            continue;
        }
        if (entry.status == kLineDone) {
            entry.status = "missing";
            entry.message = "logged done, but the output is missing or empty";
        }
        merged.push_back(std::to_string(line.lineNumber) + "," + entry.status + "," + entry.seconds + "," +
                         csvField(entry.message));
        std::printf("line %d: %s: %s%s\n", line.lineNumber, line.output.c_str(), entry.status.c_str(),
                    entry.message.empty() ? "" : (": " + entry.message).c_str());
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
    std::vector<BadJobLine> badLines;
    try {
        lines = readJobFile(o.jobFile, o.mergeLogs ? nullptr : &badLines);
    } catch (const JobFileError& e) {
        throw UsageError(e.what());
    }
    // Merging reads what the runs left; it needs the lines, not their inputs.
    if (o.mergeLogs) return mergeLogs(o, lines);
    Shard shard;
    try {
        shard = parseShard(o.shard);
    } catch (const std::invalid_argument& e) {
        throw UsageError(std::string("--shard: ") + e.what());
    }
    checkEveryLine(lines, std::move(badLines), o.jobFile);
    return runShard(o, shard, lines);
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
    auto* jobs = sub->add_option("--jobs,-j", o->jobs, "lines run at a time (default: the CPUs the process was given)")
                     ->check(CLI::Range(1, 256));
    auto* grace = sub->add_option("--grace", o->grace,
                                  "seconds the running lines may take to finish after SIGTERM or SIGINT (default 20); "
                                  "then they are logged \"interrupted\"")
                      ->check(CLI::Range(0.0, 86400.0));
    sub->add_option("--logs", o->logFolder, "folder of the logs (default: the folder of the first line's output)");
    auto* merge = sub->add_flag("--merge-logs", o->mergeLogs,
                                "join the shards' logs into one, list the lines not done; status 1 if any");
    merge->excludes(shard)->excludes(jobs)->excludes(grace);
    return {sub, [o] { return finished(runJobFile(*o)); }};
}

}  // namespace velmora::cli
