#pragma once
// Writing CSV fields as spreadsheets read them (RFC 4180).

#include <string>

namespace velmora {

// One field as written in a CSV line: quoted when it holds a comma, a quote or
// a line end, its quotes doubled.
inline std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace velmora
