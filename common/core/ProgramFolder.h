#pragma once
// The folder of the running program, and data files named beside it.

#include <string>
#include <string_view>

namespace velmora {

// The folder that holds the running executable, without a trailing separator.
const std::string& programFolder();
// Sets it from /proc/self/exe (falling back to argv0); call once from main.
void initProgramFolder(const char* argv0);
// Overrides it (tests, tools that run from another folder).
void setProgramFolder(std::string folder);

// A file name in which "\" and "/" both mean the folder separator.
std::string normalizeSeparators(std::string_view name);
// programFolder() followed by a literal such as "/Result.bmp" or "\Path.txt".
std::string dataFile(std::string_view literal);
// The last component of a path ("C:\a\b.bmp" and "/a/b.bmp" both give "b.bmp").
std::string fileTitle(std::string_view path);

}  // namespace velmora
