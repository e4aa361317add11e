#pragma once
// The code a run frame runs is gathered by the link into one stretch (cmake/frame-code.ld, written
// by scripts/frame-code.py from a profile of cold frames). After the renderer's threads have
// emptied the caches, a frame would load those lines one call after another; asked for together
// at the frame's start, they arrive side by side. Without the stretch this does nothing.
#include <cstdint>

namespace engine {
void PrefetchFrameCode();
// The stretch's addresses; both 0 without it.
struct CodeRange {
    uintptr_t start = 0, end = 0;
};
CodeRange FrameCodeRange();
}  // namespace engine
