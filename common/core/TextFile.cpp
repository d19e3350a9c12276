#include "common/core/TextFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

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
