#include "common/core/TextFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <atomic>
#include <unistd.h>

namespace velmora {

namespace {
std::string reason() { return std::strerror(errno); }
}  // namespace

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError("cannot open \"" + path + "\": " + reason());
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError("cannot open \"" + path + "\": " + reason());
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) throw FileError("cannot read \"" + path + "\"");
    return content.str();
}

std::string temporaryPathFor(const std::string& path) {
    // Unique per process and per call, so parallel writers never share a temporary.
    static std::atomic<unsigned> serial{0};
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
}

bool isTemporaryOf(const std::string& name, const std::string& target) {
    const std::string prefix = std::filesystem::path(target).filename().string() + ".tmp-";
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string tail = name.substr(prefix.size());  // PID-N
    const std::size_t dash = tail.find('-');
    auto digits = [](const std::string& text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
    };
    return dash != std::string::npos && digits(tail.substr(0, dash)) && digits(tail.substr(dash + 1));
}

void writeFileAtomically(const std::string& path, std::string_view bytes) {
    std::string temp = temporaryPathFor(path);
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (out == nullptr) throw FileError("cannot write \"" + path + "\": " + reason());
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    int err = errno;
    ok = (std::fflush(out) == 0) && ok;
    ok = (std::fclose(out) == 0) && ok;
    if (!ok) {
        std::remove(temp.c_str());
        throw FileError("cannot write \"" + path + "\": " + std::strerror(err ? err : EIO));
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::string why = reason();
        std::remove(temp.c_str());
        throw FileError("cannot replace \"" + path + "\": " + why);
    }
}

void writeLines(const std::string& path, const std::vector<std::string>& lines) {
    std::string content;
    for (const auto& line : lines) {
        content += line;
        content += "\r\n";
    }
    writeFileAtomically(path, content);
}

void appendLine(const std::string& path, std::string_view line) {
    std::FILE* out = std::fopen(path.c_str(), "ab");
    if (out == nullptr) throw FileError("cannot append to \"" + path + "\": " + reason());
    bool ok = std::fwrite(line.data(), 1, line.size(), out) == line.size();
    ok = std::fwrite("\r\n", 1, 2, out) == 2 && ok;
    ok = (std::fclose(out) == 0) && ok;
    if (!ok) throw FileError("cannot append to \"" + path + "\"");
}

void truncateFile(const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) throw FileError("cannot write \"" + path + "\": " + reason());
    std::fclose(out);
}

}  // namespace velmora
