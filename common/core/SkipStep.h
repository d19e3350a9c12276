#pragma once
// "A failing step is skipped": run one step and swallow its error, so that a
// handler reads step by step like the behaviour it implements and goes on with
// every value as it was.

#include <exception>

namespace velmora {

// Runs step(); returns true when it completed, false when it failed and was skipped.
template <typename Step>
bool skipIfFails(Step&& step) noexcept {
    try {
        step();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace velmora
