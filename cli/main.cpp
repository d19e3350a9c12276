// velmora: the suite's simulations from the command line, without windows.

#include <cstdio>
#include <exception>
#include <vector>

#include "cli/Commands.h"
#include "common/core/ProgramFolder.h"

using namespace velmora::cli;

namespace {

int reportFailure(const char* what, int status) {
    std::fprintf(stderr, "velmora: %s\n", what);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    velmora::initProgramFolder(argv[0]);

    CLI::App app{"Runs the Velmora simulations from the command line: the same engines and "
                 "profile rules as the Optrel, Movra and Audrin windows.",
                 "velmora"};
    app.require_subcommand(1, 1);
    app.fallthrough(false);

    std::vector<Command> commands{addOptrelCommand(app), addMovraCommand(app), addAudrinCommand(app),
                                  addBatchCommand(app), addAdaptCommand(app),
                                  addRunCommand(app)};

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // help() shows the subcommand's help when --help followed one.
        std::printf("%s", app.help().c_str());
        return kExitOk;
    } catch (const CLI::CallForAllHelp&) {
        std::printf("%s", app.help("", CLI::AppFormatMode::All).c_str());
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        return reportFailure(e.what(), kExitBadUsage);
    }

    for (const Command& c : commands) {
        if (!c.app->parsed()) continue;
        try {
            return c.prepare()();
        } catch (const UsageError& e) {
            return reportFailure((c.app->get_name() + ": " + e.what()).c_str(), kExitBadUsage);
        } catch (const std::exception& e) {
            return reportFailure((c.app->get_name() + ": " + e.what()).c_str(), kExitBadInput);
        }
    }
    return kExitBadUsage;
}
