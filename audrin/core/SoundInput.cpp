#include "audrin/core/SoundInput.h"

#include "audrin/core/SoundImport.h"
#include "audrin/core/cWavReader.h"

namespace velmora::audrin {

namespace {

// Refusals after which the file may still be a sound of another kind: a file
// that cannot be opened, or a 16-bit stereo WAV refused for its size, is the
// same file to libsndfile.
bool mayBeAnotherKind(const WavReaderError& refused) {
    switch (refused.code()) {
    case cWavReader::CannotOpen:
    case cWavReader::NoMemory:
    case cWavReader::FrameRateOutOfRange:
        return false;
    default:
        return true;
    }
}

// cWavReader's reason and libsndfile's, in one description.
std::string bothReasons(const WavReaderError& refused, const std::string& importReason) {
    std::string first = refused.description();
    if (!first.empty() && first.back() == '.') first.pop_back();
    return first + "; libsndfile cannot read it either: " + importReason;
}

}  // namespace

bool OpenSound(cWavReader& reader, const std::string& path) {
    try {
        return reader.OpenFile(path);
    } catch (const WavReaderError& refused) {
        if (!mayBeAnotherKind(refused)) throw;
        ImportedSound sound;
        try {
            sound = importSound(path);
        } catch (const SoundImportError& e) {
            throw WavReaderError(refused.code(), bothReasons(refused, e.what()));
        }
        return reader.OpenImage(wavImageOf(sound));
    }
}

bool CanOpenSound(const std::string& path, std::string& why) {
    cWavReader probe;
    try {
        if (probe.OpenFile(path)) return true;
        why = "no file name";
        return false;
    } catch (const WavReaderError& refused) {
        if (!mayBeAnotherKind(refused)) {
            why = refused.description();
            return false;
        }
        std::string reason;
        if (canImportSound(path, reason)) return true;
        why = bothReasons(refused, reason);
        return false;
    }
}

ImportedSound ReadWholeSound(const std::string& path) {
    cWavReader reader;
    ImportedSound sound;
    if (!OpenSound(reader, path)) return sound;
    sound.framesPerSecond = reader.SamplesperSec();
    sound.interleaved.reserve(std::size_t(reader.AudioLength()) * 2);
    bool more = true;
    while (more) {
        more = reader.Read();
        const std::uint8_t* bytes = reader.ReadBufferPtr();
        for (std::int32_t i = 0; i < reader.ReadSize() * 2; ++i, bytes += 2)
            sound.interleaved.push_back(std::int16_t(std::uint16_t(bytes[0] | bytes[1] << 8)));
    }
    return sound;
}

bool IsPlainWav(const std::string& path) {
    cWavReader probe;
    try {
        return probe.OpenFile(path);
    } catch (const WavReaderError&) {
        return false;
    }
}

}  // namespace velmora::audrin
