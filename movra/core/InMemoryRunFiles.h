#pragma once
// Run files that never reach the disk: the path file is kept in memory for the
// adaptation replay to read back, and everything else a run writes (the
// critical-task log, other files) is dropped. The target analysis gives one to
// each of its engines, so its many runs leave the program's own files alone.

#include <string>
#include <string_view>
#include <vector>

#include "movra/core/OutputFiles.h"

namespace velmora::movra {

class InMemoryRunFiles : public OutputFiles {
public:
    InMemoryRunFiles();

    void LogCriticalTask(double gs, std::string_view text) const override;
    void writedata(std::string_view text, std::string_view name) const override;
    void ClearPathFiles() const override;
    void appendErrorCountHeader() const override;
    std::vector<std::string> pathFileLines() const override;

    // What the path file holds now.
    const std::vector<std::string>& pathLines() const { return m_pathLines; }

private:
    // The writes are const in OutputFiles (they change files, not the object).
    mutable std::vector<std::string> m_pathLines;
};

}  // namespace velmora::movra
