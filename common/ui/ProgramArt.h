#pragma once
// The suite's own simple pictures, drawn with QPainter: one per simulator.

#include <QPixmap>

namespace velmora {

enum class ProgramArtKind { Visual, Hearing, Cognition, Motor, Suite };

QPixmap drawProgramArt(ProgramArtKind kind, int size, bool enabled = true);

}  // namespace velmora
