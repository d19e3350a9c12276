#pragma once
// velmora movra --all-targets: the target analysis of a whole layout.

#include "cli/MovraSession.h"

namespace velmora::cli {

// Prints (or writes to the --csv file) the table of every target's figures and
// draws the map with --draw; returns the exit status.
int runMovraAllTargets(const MovraOptions& options);

}  // namespace velmora::cli
