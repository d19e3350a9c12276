#include "audrin/core/BatchEngine.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <optional>

#include "audrin/core/CorrectedFilter.h"
#include "audrin/core/LevelMatch.h"
#include "audrin/core/SoundEngine.h"
#include "audrin/core/SoundInput.h"
#include "audrin/core/mdlProcessWav.h"
#include "common/core/Numbers.h"
#include "common/core/ProgramFolder.h"
#include "common/core/SkipStep.h"
#include "common/core/TextFile.h"
#include "common/core/WorkerPool.h"

namespace velmora::audrin {

namespace {

std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return fields;
}

bool blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

std::string describeLocation(const std::string& file, int line, int field) {
    std::string where = "\"" + file + "\"";
    if (line > 0) where += ", line " + std::to_string(line);
    if (field >= 0) where += ", field " + std::to_string(field + 1);
    return where;
}

// Where a trial ended: written, or skipped with the reason.
struct TrialResult {
    bool ran = false;
    std::string output;
    std::string reason;
};

struct Trial {
    std::size_t step = 0;
    std::string sound;
    std::int16_t participant = 0;
    bool smear = false;
    std::int16_t smearingFactor = 0;
    std::string output;
};

}  // namespace

BatchInputError::BatchInputError(std::string file, int line, int field, const std::string& reason)
    : std::runtime_error(describeLocation(file, line, field) + ": " + reason), m_file(std::move(file)), m_line(line),
      m_field(field) {}

std::string trialOutputName(std::int16_t participant, std::int16_t trial, bool smear) {
    return std::to_string(participant) + "_" + std::to_string(trial) + "_" + (smear ? "True" : "False") + ".wav";
}

std::int16_t parseParticipantCount(const std::string& text) {
    auto value = parseNumber(text);
    if (!value || *value != intFloor(*value) || *value < 0 || *value > 32767)
        throw BatchInputError("No. of Participants", 0, -1,
                              "\"" + text + "\" is not a whole number of participants from 0 to 32767");
    return std::int16_t(*value);
}

BatchEngine::BatchEngine(std::string folder) : m_folder(std::move(folder)) {}

std::string BatchEngine::planWritePath() const { return normalizeSeparators(m_folder + "\\Simulation.txt"); }

std::string BatchEngine::planReadPath() const {
    return m_planPath.empty() ? normalizeSeparators(m_folder + "/Simulation.txt") : m_planPath;
}

std::string BatchEngine::getAudioFile(std::int16_t group, std::int16_t sentence) const {
    return m_folder + "/Corpus1/" + std::to_string(group) + "-" + std::to_string(sentence) + ".wav";
}

std::string BatchEngine::speechNoiseFile() const { return m_folder + "/SpeechNoise.wav"; }

void BatchEngine::getTrialFiles(const std::string& folder) {
    // Any error ends this list quietly; the lines already appended stay.
    skipIfFails([&] {
        for (const std::string& line : readLines(normalizeSeparators(folder + "/Trials.txt"))) {
            std::vector<std::string> fields = splitFields(line);
            if (fields.size() < 3) return;
            auto group = parseNumber(fields[1]);
            auto sentence = parseNumber(fields[2]);
            if (!group || !sentence) return;
            // Checked from the real number: a cast to long long first would overflow.
            std::int16_t s = toInt16(intFloor(*sentence));
            std::int16_t g = toInt16(intFloor(*group));
            appendToPlan(getAudioFile(g, s));
        }
    });
}

void BatchEngine::getFilterBank(const std::string& fileName) {
    std::vector<std::string> lines;
    try {
        lines = readLines(fileName);
    } catch (const FileError& e) {
        throw BatchInputError(fileName, 0, -1, std::string("cannot be read: ") + e.what());
    }
    while (!lines.empty() && blank(lines.back())) lines.pop_back();
    if (lines.size() > std::size_t(Participants))
        throw BatchInputError(fileName, int(Participants) + 1, -1,
                              "more lines than the " + std::to_string(Participants) + " participants");
    std::vector<std::array<std::int16_t, 8>> left(std::size_t(Participants) + 1), right(std::size_t(Participants) + 1);
    for (std::size_t k = 1; k <= lines.size(); ++k) {
        std::vector<std::string> fields = splitFields(lines[k - 1]);
        if (fields.size() < 15)
            throw BatchInputError(fileName, int(k), -1,
                                  "has " + std::to_string(fields.size()) + " fields, 15 are needed");
        for (int i = 0; i <= 14; ++i) {
            if (i == 7) continue;
            auto value = parseNumber(fields[std::size_t(i)]);
            std::int16_t level = 0;
            try {
                if (!value) throw NumberError("");
                level = toInt16(*value);
            } catch (const NumberError&) {
                throw BatchInputError(fileName, int(k), i,
                                      "\"" + fields[std::size_t(i)] + "\" is not a whole number level");
            }
            (i < 7 ? left[k][std::size_t(i)] : right[k][std::size_t(i - 8)]) = level;
        }
    }
    BankLeft = std::move(left);
    BankRight = std::move(right);
}

std::vector<PlanEntry> BatchEngine::readTrialPlan() const {
    const std::string path = planReadPath();
    std::vector<std::string> lines;
    try {
        lines = readLines(path);
    } catch (const FileError& e) {
        throw BatchInputError(path, 0, -1, std::string("the trial plan cannot be read: ") + e.what());
    }
    std::vector<PlanEntry> entries;
    std::int16_t p = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == NewParticipantMarker) {
            if (p == 32767) throw BatchInputError(path, int(i) + 1, -1, "more than 32767 participants");
            ++p;
        } else if (!lines[i].empty()) {
            entries.push_back({lines[i], p});
        }
    }
    return entries;
}

void BatchEngine::chooseFolder(const std::string& chosenFile) {
    std::size_t cut = chosenFile.find_last_of("\\/");
    if (cut == std::string::npos)
        throw BatchInputError(chosenFile, 0, -1, "the chosen file name has no folder");
    BaseFolder = chosenFile.substr(0, cut);
    for (int i = 1; i <= Participants; ++i) {
        appendToPlan(NewParticipantMarker);
        for (const char* condition : {"\\0", "\\Less", "\\More"})
            getTrialFiles(BaseFolder + "\\x" + std::to_string(i) + condition);
    }
}

void BatchEngine::appendToPlan(const std::string& line) const {
    if (m_planPath.empty())
        AppendLine(line, "Simulation.txt", m_folder);
    else
        appendLine(m_planPath, line);
}

std::string BatchEngine::resultFolder() const {
    std::error_code ec;
    const std::filesystem::path folder = outputFolder.empty() ? std::filesystem::current_path(ec)
                                                              : std::filesystem::absolute(outputFolder, ec);
    std::string text = folder.lexically_normal().string();
    if (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::string BatchEngine::outputPath(const std::string& name) const {
    return outputFolder.empty() ? name : normalizeSeparators(outputFolder + "/" + name);
}

BlockFilterSettings BatchEngine::channelSettings(std::int16_t participant, bool rightChannel, bool smear,
                                                 std::int16_t smearingFactor, std::int32_t frames) const {
    BlockFilterSettings f;
    f.applyWeight = smear;
    if (smear) f.smearingFactor = smearingFactor;
    f.rebuildMagnitude = false;
    f.lastBlockStart = lastBlockStartFor(frames);
    const auto& bank = rightChannel ? BankRight : BankLeft;
    // A participant outside the banks has no levels: every band is skipped.
    if (participant >= 0 && std::size_t(participant) < bank.size())
        for (std::size_t b = 0; b < BatchBands.size(); ++b)
            f.bands.push_back({BatchBands[b][0], BatchBands[b][1], bank[std::size_t(participant)][b]});
    return f;
}

namespace {

// Opens, filters and writes one trial; every failing statement after the open
// is skipped, as the window's batch does.
TrialResult runTrial(const BatchEngine& batch, SoundEngine& engine, const std::string& sound,
                     std::int16_t participant, bool smear, std::int16_t smearingFactor, const std::string& output) {
    TrialResult result;
    try {
        if (!OpenSound(engine.WavReader, normalizeSeparators(sound))) {
            result.reason = "no file name";
            return result;
        }
    } catch (const WavReaderError& e) {
        result.reason = e.description();
        return result;
    }
    ReaderCloser closer(engine.WavReader);
    SoundWorkspace& ws = engine.Workspace;
    skipIfFails([&] { LoadSound(ws, engine.WavReader); });
    const LevelMatcher level(ws, batch.matchLevel);
    const std::int32_t frames = ws.FrameCount;
    const std::int32_t fps = engine.WavReader.SamplesperSec();
    auto settings = [&](bool right) { return batch.channelSettings(participant, right, smear, smearingFactor, frames); };
    if (frames >= 1 && batch.blockFilter == BlockFilterKind::Original) {
        skipIfFails([&] { ws.FrameCount = powerOfTwoAbove(frames); });
        engine.Tools.spectral.reset();
        // The original block filter has no magnitude rebuild: the smearing
        // factor does not reach the sound, the smear flag only weights it.
        skipIfFails([&] { FilterChannelBlocks(ws.LeftSamples, settings(false), fps, engine.Tools); });
        skipIfFails([&] { FilterChannelBlocks(ws.RightSamples, settings(true), fps, engine.Tools); });
    } else if (frames >= 1) {
        std::optional<CorrectedFilter> left, right;
        skipIfFails([&] { left.emplace(settings(false), frames, fps); });
        skipIfFails([&] { right.emplace(settings(true), frames, fps); });
        for (const auto& filter : {&left, &right})
            if (*filter) ws.FrameCount = std::max(ws.FrameCount, std::int32_t((*filter)->reach()));
        if (left) skipIfFails([&] { left->apply(ws.LeftSamples); });
        if (right) skipIfFails([&] { right->apply(ws.RightSamples); });
    }
    try {
        level.apply(ws);
        WriteSimulatedSound(ws, engine.WavReader, output,
                            batch.keepLength ? std::optional<std::int32_t>(frames) : std::nullopt);
    } catch (const std::exception& e) {
        result.reason = e.what();
        return result;
    }
    result.ran = true;
    result.output = output;
    return result;
}

}  // namespace

std::string BatchEngine::simulate(SoundEngine& engine, const std::string& file, std::int16_t participant, bool smear,
                                  std::int16_t smearingFactor, std::string* why) {
    std::string reason;
    if (!CanOpenSound(normalizeSeparators(file), reason)) {
        if (why) *why = reason;
        return {};
    }
    skipIfFails([&] { TrialCounter = checkedInt16(TrialCounter + 1); });
    TrialResult r = runTrial(*this, engine, file, participant, smear, smearingFactor,
                             outputPath(trialOutputName(participant, TrialCounter, smear)));
    if (!r.ran && why) *why = r.reason;
    return r.output;
}

BatchSummary BatchEngine::runSteps(const std::vector<TrialStep>& steps, const BatchCallbacks& callbacks) {
    BatchSummary summary;
    std::vector<TrialResult> results(steps.size());

    // Numbering, in order on this thread: a sound that cannot be opened uses
    // no trial number.
    std::vector<Trial> trials;
    {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const TrialStep& step = steps[i];
            if (step.resetCounter) TrialCounter = 0;
            if (!step.simulate) continue;
            if (!CanOpenSound(normalizeSeparators(step.sound), results[i].reason)) continue;
            skipIfFails([&] { TrialCounter = checkedInt16(TrialCounter + 1); });
            trials.push_back({i, step.sound, step.participant, step.smear, step.smearingFactor,
                              outputPath(trialOutputName(step.participant, TrialCounter, step.smear))});
        }
    }

    // Results already on disk (an earlier run, another study) are replaced
    // only when the caller says so; otherwise nothing at all is written.
    {
        std::set<std::string> seen;
        for (const Trial& trial : trials) {
            std::error_code ec;
            if (seen.insert(trial.output).second && std::filesystem::exists(trial.output, ec))
                summary.existing.push_back(trial.output);
        }
        if (!summary.existing.empty() &&
            !(callbacks.replaceExisting && callbacks.replaceExisting(summary.existing))) {
            summary.declined = true;
            return summary;
        }
    }

    // A trial that writes the same file as an earlier one waits for it, so the
    // last one wins as it does on one thread.
    std::vector<std::ptrdiff_t> waitFor(trials.size(), -1);
    {
        std::map<std::string, std::size_t> lastByName;
        for (std::size_t t = 0; t < trials.size(); ++t) {
            auto it = lastByName.find(trials[t].output);
            if (it != lastByName.end()) waitFor[t] = std::ptrdiff_t(it->second);
            lastByName[trials[t].output] = t;
        }
    }

    const std::int64_t total = std::int64_t(trials.size());
    if (callbacks.progress && !callbacks.progress(0, total)) summary.cancelled = true;
    if (!summary.cancelled) {
        // Trials run on the shared worker pool, one engine per thread; a trial
        // that waits for an earlier one waits for a trial already started,
        // since trials are handed out in order.
        const TaskRun run{.count = trials.size(), .workers = jobs, .progress = callbacks.progress};
        std::vector<std::optional<SoundEngine>> engines(taskSlots(run));
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<char> finished(trials.size(), 0);
        summary.cancelled = !runTasks(run, [&](std::size_t t, TaskContext& context) {
            if (waitFor[t] >= 0) {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return finished[std::size_t(waitFor[t])] != 0; });
            }
            std::optional<SoundEngine>& engine = engines[context.slot()];
            if (!engine) engine.emplace();
            const Trial& trial = trials[t];
            TrialResult r = runTrial(*this, *engine, trial.sound, trial.participant, trial.smear, trial.smearingFactor, trial.output);
            {
                std::lock_guard lock(mutex);
                results[trial.step] = std::move(r);
                finished[t] = 1;
            }
            changed.notify_all();
        });
    }

    for (std::size_t i = 0; i < steps.size(); ++i) {
        const TrialResult& r = results[i];
        if (r.ran)
            summary.written.push_back(r.output);
        else if (!r.reason.empty())
            summary.skipped.push_back({steps[i].sound, r.reason});
    }
    return summary;
}

namespace {

void planSteps(const std::vector<PlanEntry>& plan, bool smear, std::int16_t factor, std::vector<TrialStep>& steps) {
    // Each reading of the plan starts with participant 0 and TrialCounter 0;
    // a new participant starts its count again.
    std::int16_t previous = -1;
    for (const PlanEntry& entry : plan) {
        TrialStep step;
        step.resetCounter = previous != entry.participant;
        step.sound = entry.sound;
        step.participant = entry.participant;
        step.smear = smear;
        step.smearingFactor = factor;
        steps.push_back(std::move(step));
        previous = entry.participant;
    }
}

}  // namespace

BatchSummary BatchEngine::runSimulationAll(const std::string& bandFile, const BatchCallbacks& callbacks) {
    getFilterBank(bandFile);
    std::vector<PlanEntry> plan = readTrialPlan();
    std::vector<TrialStep> steps;
    planSteps(plan, true, 7, steps);
    planSteps(plan, false, 0, steps);
    return runSteps(steps, callbacks);
}

BatchSummary BatchEngine::runParticipant(const std::string& bandFile, const std::string& participantText,
                                         const BatchCallbacks& callbacks) {
    getFilterBank(bandFile);
    std::vector<PlanEntry> plan = readTrialPlan();
    std::vector<TrialStep> steps;
    TrialStep start;
    start.resetCounter = true;
    start.simulate = false;
    steps.push_back(start);
    for (const PlanEntry& entry : plan) {
        TrialStep step;
        if (participantText == std::to_string(entry.participant)) {
            step.sound = entry.sound;
            step.participant = entry.participant;
            step.smear = true;
            step.smearingFactor = 7;
        } else {
            // Every line that is not simulated sets the count back to 0.
            step.simulate = false;
            step.resetCounter = true;
        }
        steps.push_back(std::move(step));
    }
    BatchSummary summary = runSteps(steps, callbacks);
    summary.doneMessage = "Done Participant " + participantText;
    return summary;
}

BatchSummary BatchEngine::runSpecific(const std::string& bandFile, const BatchCallbacks& callbacks) {
    // Smear flag and smearing factor of participants 1 to 11; others are skipped.
    static constexpr std::array<std::pair<bool, std::int16_t>, 11> settings{{{false, 0},
                                                                             {true, 7},
                                                                             {false, 0},
                                                                             {true, 7},
                                                                             {false, 0},
                                                                             {false, 0},
                                                                             {true, 7},
                                                                             {true, 5},
                                                                             {false, 0},
                                                                             {false, 0},
                                                                             {true, 5}}};
    getFilterBank(bandFile);
    std::vector<PlanEntry> plan = readTrialPlan();
    std::vector<TrialStep> steps;
    std::int16_t previous = -1;
    for (const PlanEntry& entry : plan) {
        bool newParticipant = previous != entry.participant;
        previous = entry.participant;
        TrialStep step;
        step.resetCounter = newParticipant;
        if (entry.participant >= 1 && entry.participant <= 11) {
            step.sound = entry.sound;
            step.participant = entry.participant;
            step.smear = settings[std::size_t(entry.participant - 1)].first;
            step.smearingFactor = settings[std::size_t(entry.participant - 1)].second;
        } else {
            step.simulate = false;
        }
        steps.push_back(std::move(step));
    }
    return runSteps(steps, callbacks);
}

BatchSummary BatchEngine::simulateNoise(const std::string& bandFile, const BatchCallbacks& callbacks) {
    getFilterBank(bandFile);
    std::vector<TrialStep> steps;
    for (int i = 1; i <= Participants; ++i) {
        for (bool smear : {false, true}) {
            TrialStep step;
            step.resetCounter = true;
            step.sound = speechNoiseFile();
            step.participant = std::int16_t(i);
            step.smear = smear;
            step.smearingFactor = smear ? 5 : 0;
            steps.push_back(std::move(step));
        }
    }
    return runSteps(steps, callbacks);
}

}  // namespace velmora::audrin
