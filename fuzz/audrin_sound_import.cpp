// Any sound in: arbitrary file content through OpenSound, which reads a 16-bit
// stereo WAV itself and hands everything else to libsndfile and the 16-bit
// stereo conversion. Every failure is a reader error; an opened sound is served
// as a 16-bit stereo WAV whose frames fit in what was read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "audrin/core/SoundInput.h"
#include "fuzz/FuzzFiles.h"
#include "audrin/core/cWavReader.h"

using namespace velmora::audrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = velmora::fuzz::scratchFile("input");
    velmora::fuzz::writeInput(path, data, size);

    std::string why;
    const bool openable = CanOpenSound(path, why);
    cWavReader reader;
    try {
        if (!OpenSound(reader, path)) std::abort();
    } catch (const WavReaderError&) {
        if (reader.isOpen()) std::abort();
        return 0;
    }
    if (!openable) std::abort();  // the check and the open disagree
    if (reader.AudioLength() < 0) std::abort();
    reader.CloseFile();
    return 0;
}
