#include "engine/FrameCode.h"

#include "engine/Prefetch.h"

// Set by the link script; weak, so a program linked without it finds both null.
extern "C" {
extern const char tappori_frame_code_start[] __attribute__((weak, visibility("hidden")));
extern const char tappori_frame_code_end[] __attribute__((weak, visibility("hidden")));
}

namespace engine {

CodeRange FrameCodeRange() {
    const auto start = reinterpret_cast<uintptr_t>(tappori_frame_code_start);
    const auto end = reinterpret_cast<uintptr_t>(tappori_frame_code_end);
    if (start == 0 || end <= start) return {};
    return {start, end};
}

void PrefetchFrameCode() {
    const CodeRange code = FrameCodeRange();
    for (uintptr_t p = code.start & ~uintptr_t{63}; p < code.end; p += 64)
        PrefetchLine(reinterpret_cast<const void*>(p));
}

}  // namespace engine
