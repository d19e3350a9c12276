#pragma once
// The one way Audrin opens a sound, wherever it reads one: a 16-bit stereo WAV
// goes through cWavReader unchanged; a sound cWavReader refuses is read with
// libsndfile, converted to 16-bit stereo (SoundImport.h) and served by the
// same reader from memory, so everything after the open sees a 16-bit stereo
// WAV of those samples.

#include <string>

#include "audrin/core/SoundImport.h"

namespace velmora::audrin {

class cWavReader;

// The sound filter of the file dialogs: the kinds of sound that can be read.
inline constexpr const char* SoundFileFilter =
    "Select SoundFile (*.wav *.flac *.ogg *.oga *.opus *.mp3 *.aif *.aiff *.au *.snd *.caf *.w64 *.rf64)"
    "|*.wav;*.flac;*.ogg;*.oga;*.opus;*.mp3;*.aif;*.aiff;*.au;*.snd;*.caf;*.w64;*.rf64";

// Opens `path` in `reader`, positioned at its first frame. False, with no
// error, for an empty name. A sound that nothing can read throws
// WavReaderError whose description gives cWavReader's reason and libsndfile's.
bool OpenSound(cWavReader& reader, const std::string& path);

// Whether OpenSound would open `path`, without decoding a sound that needs
// converting; `why` gets the reason when not.
bool CanOpenSound(const std::string& path, std::string& why);

// Whether cWavReader reads `path` itself (a 16-bit stereo WAV).
bool IsPlainWav(const std::string& path);

// Every frame of the sound at `path` as OpenSound reads it (what the result
// window draws). Reader errors pass to the caller.
ImportedSound ReadWholeSound(const std::string& path);

}  // namespace velmora::audrin
