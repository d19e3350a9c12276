#pragma once
// The rows of one live frame shared between the calling thread and the
// process's worker pool: one call splits a count into consecutive ranges, one
// per part, and returns when all have run.

#include <functional>

namespace velmora::optrel {

class RowWorkers {
public:
    // `helpers` pool threads besides the caller; 0 runs everything on the caller.
    explicit RowWorkers(int helpers) : m_parts(helpers < 0 ? 1 : helpers + 1) {}

    // How many ranges a run splits into: the helpers and the caller.
    // Calls task(first, last) for consecutive ranges [first, last) that cover
    // [0, count), one per part, and returns when all have run. An exception from a
    // task is thrown again here once the running parts have finished.
    void run(int count, const std::function<void(int, int)>& task) const;

private:
    int m_parts;
};

}  // namespace velmora::optrel
