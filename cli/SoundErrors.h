#pragma once
// The one way the sound subcommands turn the reader's and the writer's errors
// into a one-line input error.

#include <string>

#include "audrin/core/cWavReader.h"
#include "cli/CommandSupport.h"
#include "common/core/TextFile.h"

namespace velmora::cli {

// Runs `step` on the sound `input`; a rejected sound or a file that cannot be
// written becomes an InputError naming it.
template <typename Step>
void withSoundErrors(const std::string& input, Step&& step) {
    try {
        step();
    } catch (const audrin::WavReaderError& e) {
        throw InputError("\"" + input + "\": " + e.description());
    } catch (const FileError& e) {
        throw InputError(e.what());
    }
}

}  // namespace velmora::cli
