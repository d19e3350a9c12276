#pragma once
// Everything a hearing simulation works on, as one object: the WAV reader, the
// sound workspace and the block filter's tools. A program holds one; each worker
// thread of a batch holds its own, so runs never share state.

#include "audrin/core/BlockFilter.h"
#include "audrin/core/SoundWorkspace.h"
#include "audrin/core/cWavReader.h"

namespace velmora::audrin {

struct SoundEngine {
    cWavReader WavReader;
    SoundWorkspace Workspace;
    BlockFilterTools Tools;
    // The right channel's, while the two channels are filtered side by side.
    BlockFilterTools SecondTools;
};

// Closes the engine's reader when it goes out of scope, whatever happens.
class ReaderCloser {
public:
    explicit ReaderCloser(cWavReader& reader) : m_reader(reader) {}
    ~ReaderCloser() { m_reader.CloseFile(); }
    ReaderCloser(const ReaderCloser&) = delete;
    ReaderCloser& operator=(const ReaderCloser&) = delete;

private:
    cWavReader& m_reader;
};

}  // namespace velmora::audrin
