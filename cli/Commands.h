#pragma once
// The subcommands of velmora. Each adds itself to the parser and returns the
// action that runs once parsing succeeded.

#include "cli/CommandSupport.h"

namespace velmora::cli {

struct Command {
    CLI::App* app = nullptr;
    CommandAction run;
};

Command addOptrelCommand(CLI::App& app);
Command addMovraCommand(CLI::App& app);
Command addAudrinCommand(CLI::App& app);
Command addBatchCommand(CLI::App& app);
Command addAdaptCommand(CLI::App& app);

}  // namespace velmora::cli
