#include "movra/core/InMemoryRunFiles.h"

namespace velmora::movra {

InMemoryRunFiles::InMemoryRunFiles() {
    // No log line is kept, so there is no clock to read either.
    setDateTimeText([] { return std::string(); });
}

void InMemoryRunFiles::LogCriticalTask(double, std::string_view) const {}

void InMemoryRunFiles::writedata(std::string_view text, std::string_view name) const {
    if (name == kPathFileName) m_pathLines.emplace_back(text);
}

void InMemoryRunFiles::ClearPathFiles() const { m_pathLines.clear(); }

void InMemoryRunFiles::appendErrorCountHeader() const {}

std::vector<std::string> InMemoryRunFiles::pathFileLines() const { return m_pathLines; }

}  // namespace velmora::movra
