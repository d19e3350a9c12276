#include "cli/jobs/JobFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "common/core/TextFile.h"

namespace velmora::cli {

namespace {

std::string trimmed(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    return text.substr(first, last - first);
}

// Reads one CSV field starting at `at`; leaves `at` on the comma after it or at
// the end of the line.
std::string readCsvField(const std::string& line, std::size_t& at) {
    std::string field;
    if (at < line.size() && line[at] == '"') {
        ++at;
        while (true) {
            if (at >= line.size()) throw std::invalid_argument("a quote is left open");
            if (line[at] == '"') {
                if (at + 1 < line.size() && line[at + 1] == '"') {
                    field += '"';
                    at += 2;
                    continue;
                }
                ++at;
                break;
            }
            field += line[at++];
        }
        if (at < line.size() && line[at] != ',') throw std::invalid_argument("text follows a closing quote");
        return field;
    }
    const std::size_t comma = line.find(',', at);
    const std::size_t end = comma == std::string::npos ? line.size() : comma;
    field = line.substr(at, end - at);
    at = end;
    return field;
}

// The file a path names, as the file system resolves it, so that "out/a.png",
// "./out/a.png" and an absolute spelling are one file. A job file names few
// folders and many files: each folder is resolved once.
class PathResolver {
public:
    std::string output(const std::string& text) { return resolve(text); }
    // Inputs repeat (a corpus sentence or a screenshot is named by many lines):
    // each is resolved once.
    std::string input(const std::string& text) {
        auto known = m_inputs.find(text);
        if (known == m_inputs.end()) known = m_inputs.emplace(text, resolve(text)).first;
        return known->second;
    }

private:
    std::string resolve(const std::string& text) {
        namespace fs = std::filesystem;
        const fs::path path(text);
        std::error_code ec;
        const fs::path name = path.filename();
        if (name.empty() || name == "." || name == "..") return fs::weakly_canonical(fs::absolute(path, ec), ec).string();
        const std::string folder = path.parent_path().string();
        auto known = m_folders.find(folder);
        if (known == m_folders.end())
            known = m_folders.emplace(folder, fs::weakly_canonical(fs::absolute(folder.empty() ? "." : folder, ec), ec))
                        .first;
        const fs::path resolved = known->second / name;
        // A link in the last place is followed as any other.
        if (fs::is_symlink(fs::symlink_status(resolved, ec))) return fs::weakly_canonical(resolved, ec).string();
        return resolved.string();
    }

    std::unordered_map<std::string, std::filesystem::path> m_folders;
    std::unordered_map<std::string, std::string> m_inputs;
};

}  // namespace

std::vector<std::string> splitCsvLine(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (true) {
        fields.push_back(readCsvField(line, at));
        if (at >= line.size()) break;
        ++at;  // the comma
    }
    return fields;
}

std::vector<std::string> splitOptionWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const std::size_t close = text.find(c, i + 1);
            if (close == std::string::npos) throw std::invalid_argument(std::string("a ") + c + " quote is left open");
            word += text.substr(i + 1, close - i - 1);
            inWord = true;
            i = close;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

std::vector<std::string> JobLine::arguments() const {
    std::vector<std::string> args{subcommand};
    if (subcommand == "movra") {
        args.insert(args.end(), {"--image", input, "--csv", output});
    } else {
        args.insert(args.end(), {input, output});
    }
    args.insert(args.end(), options.begin(), options.end());
    return args;
}

const std::vector<std::string>& jobSubcommands() {
    static const std::vector<std::string> names{"optrel", "movra", "audrin", "adapt"};
    return names;
}

std::vector<JobLine> readJobFile(const std::string& path, std::vector<BadJobLine>* badLines) {
    std::vector<std::string> text;
    try {
        text = readLines(path);
    } catch (const FileError& e) {
        throw JobFileError(std::string("job file: ") + e.what());
    }
    // Spreadsheets start a UTF-8 file with a byte-order mark.
    if (!text.empty() && text.front().compare(0, 3, "\xEF\xBB\xBF") == 0) text.front().erase(0, 3);
    std::size_t header = 0;
    while (header < text.size() && (trimmed(text[header]).empty() || trimmed(text[header])[0] == '#')) ++header;
    if (header >= text.size()) throw JobFileError("job file \"" + path + "\" holds no header line");
    {
        std::string columns = trimmed(text[header]);
        std::transform(columns.begin(), columns.end(), columns.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        columns.erase(std::remove(columns.begin(), columns.end(), ' '), columns.end());
        if (columns != "subcommand,input,output,options")
            throw JobFileError("job file \"" + path + "\", line " + std::to_string(header + 1) +
                               ": the header should be \"subcommand,input,output,options\"");
    }

    std::vector<JobLine> lines;
    std::vector<std::string> problems;
    PathResolver resolve;
    std::unordered_map<std::string, int> outputs;  // resolved output -> line naming it
    for (std::size_t i = header + 1; i < text.size(); ++i) {
        const std::string line = trimmed(text[i]);
        if (line.empty() || line[0] == '#') continue;
        const int number = int(i + 1);
        try {
            JobLine job;
            job.lineNumber = number;
            std::size_t at = 0;
            std::string* fields[] = {&job.subcommand, &job.input, &job.output};
            for (std::string* field : fields) {
                *field = trimmed(readCsvField(line, at));
                if (at >= line.size() && field != fields[2])
                    throw std::invalid_argument("it has fewer than three fields (subcommand, input, output)");
                if (at < line.size()) ++at;
            }
            // The options are the rest of the line, commas and all, unless quoted.
            std::string options = line.substr(std::min(at, line.size()));
            if (!options.empty() && options[0] == '"') {
                std::size_t quoted = 0;
                options = readCsvField(options, quoted);
                if (quoted != line.size() - at) throw std::invalid_argument("text follows the quoted options");
            }
            job.options = splitOptionWords(options);

            const auto& known = jobSubcommands();
            if (std::find(known.begin(), known.end(), job.subcommand) == known.end())
                throw std::invalid_argument("\"" + job.subcommand + "\" is not one of optrel, movra, audrin, adapt");
            if (job.input.empty()) throw std::invalid_argument("the input is empty");
            if (job.output.empty()) throw std::invalid_argument("the output is empty");
            const std::string output = resolve.output(job.output);
            if (output == resolve.input(job.input)) throw std::invalid_argument("the output is the input");
            const auto [earlier, fresh] = outputs.emplace(output, number);
            if (!fresh)
                throw std::invalid_argument("the output \"" + job.output + "\" is named on line " +
                                            std::to_string(earlier->second) + " too");
            lines.push_back(std::move(job));
        } catch (const std::invalid_argument& e) {
            const std::string problem = "line " + std::to_string(number) + ": " + e.what();
            if (badLines) badLines->push_back({number, problem});
            else problems.push_back(problem);
        }
    }
    if (!problems.empty()) throw JobFileError(badLinesMessage(path, problems));
    return lines;
}

std::string badLinesMessage(const std::string& path, const std::vector<std::string>& problems) {
    constexpr std::size_t shown = 10;
    std::string message = "job file \"" + path + "\": " + (problems.empty() ? std::string() : problems.front());
    for (std::size_t p = 1; p < problems.size() && p < shown; ++p) message += "\n" + problems[p];
    if (problems.size() > shown) message += "\n(and " + std::to_string(problems.size() - shown) + " more bad lines)";
    return message;
}

Shard parseShard(const std::string& text) {
    const std::size_t slash = text.find('/');
    auto whole = [](const std::string& part) -> int {
        if (part.empty() || part.size() > 9 ||
            !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c); }))
            return 0;
        return std::stoi(part);
    };
    if (slash != std::string::npos) {
        const Shard shard{whole(text.substr(0, slash)), whole(text.substr(slash + 1))};
        if (shard.index >= 1 && shard.count >= 1 && shard.index <= shard.count) return shard;
    }
    throw std::invalid_argument("\"" + text + "\" is not K/N with 1 <= K <= N");
}

bool inShard(std::size_t position, const Shard& shard) {
    return position % std::size_t(shard.count) == std::size_t(shard.index - 1);
}

}  // namespace velmora::cli
