// velmora movra: Movra's pointer runs from the screen centre to a target.

#include "cli/Commands.h"

namespace velmora::cli {

Command addMovraCommand(CLI::App& app) {
    CLI::App* sub = app.add_subcommand("movra", "Simulate pointer movements of a user with a motor impairment.");
    return {sub, [] { throw InputError("not available yet"); return 1; }};
}

}  // namespace velmora::cli
