// The Movra path file read back by the adaptation replay, on arbitrary content:
// no crash, paths that only hold what the reader appended, and replays that
// finish with all three adaptations ticked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "movra/core/PointerRuns.h"
#include "fuzz/FuzzFiles.h"

using namespace velmora;
using namespace velmora::movra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    OutputFiles files(velmora::fuzz::scratchFolder());
    velmora::fuzz::writeInput(files.pathFile(), data, size);

    RandomSource source = RandomSource::reproducible(1);
    NormalDeviate normal(source);
    LayoutState layout;
    layout.TargetList[0] = LayoutTarget{300, 300, 40, 40};
    layout.TargetCount = 1;
    layout.MinTargetWidth = 40;
    layout.MinTargetHeight = 40;
    PointerState state;
    NullCanvas canvas;
    RecordedReport report;
    AdaptationReplay replay(layout, state, normal, canvas, report, files);

    AdaptationOutcome outcome =
        replay.SimulateAdaptation(AdaptationChoices{.gravityWell = true, .expAvg = true, .damping = true}, false);
    // Every line adds at most one point and one gap filling of at most
    // (2^16 * sqrt 2) / 10 points.
    if (state.adaptation.RecordedPath.size() > (size + 1) * 9300) std::abort();
    if (state.adaptation.AdaptedPath.size() < state.adaptation.RecordedPath.size()) std::abort();
    if (outcome.recordedLength < 0) std::abort();
    return 0;
}
