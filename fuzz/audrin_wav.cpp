// The WAV reader and the sound load on arbitrary file content: every failure is
// a numbered reader error, and a loaded workspace holds exactly the frames the
// reader reports, within arrays that grow only with the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "audrin/core/SoundEngine.h"
#include "audrin/core/mdlProcessWav.h"
#include "fuzz/FuzzFiles.h"

using namespace velmora::audrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = velmora::fuzz::scratchFile("input.wav");
    velmora::fuzz::writeInput(path, data, size);

    static SoundEngine engine;
    try {
        if (!engine.WavReader.OpenFile(path)) std::abort();
    } catch (const WavReaderError& e) {
        if (e.code() < 1 || e.code() > 9 || engine.WavReader.isOpen()) std::abort();
        return 0;
    }
    cWavReader& reader = engine.WavReader;
    if (reader.DataSize() < 0 || std::size_t(reader.DataStart()) + std::size_t(reader.DataSize()) > size) std::abort();
    const std::int32_t frames = reader.AudioLength();
    LoadSound(engine.Workspace, reader);
    const SoundWorkspace& ws = engine.Workspace;
    if (ws.FrameCount != frames || ws.BufferSeconds < 6) std::abort();
    if (ws.LeftSamples.size() > 2 * std::size_t(frames) + 4096 || ws.LeftSamples.size() != ws.RightSamples.size())
        std::abort();
    if (ws.SampleCapacity < 4LL * frames) std::abort();

    // Seeks inside the sound succeed; past it they raise "Position out of range".
    reader.SeekAbsolute(frames);
    reader.SeekRelative(-frames);
    try {
        reader.SeekAbsolute(frames + 1);
        std::abort();
    } catch (const WavReaderError& e) {
        if (e.code() != cWavReader::PositionOutOfRange) std::abort();
    }
    reader.CloseFile();
    return 0;
}
