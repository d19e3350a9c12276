// velmora optrel: Optrel's effect pipeline on one picture.

#include "cli/Commands.h"

namespace velmora::cli {

Command addOptrelCommand(CLI::App& app) {
    CLI::App* sub = app.add_subcommand("optrel", "Repaint a picture as a user with impaired vision sees it.");
    return {sub, [] { throw InputError("not available yet"); return 1; }};
}

}  // namespace velmora::cli
