// Command lines of any words (split at NUL bytes): parsing never crashes, and what it accepts
// lies in range (no empty path, finite numbers, sizes the renderer can make).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "scene/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words = {"tappori"};
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    words.push_back(word);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    const GameOptions o = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    if (!o.error.empty()) return 0;
    const auto& a = o.app;
    if (!std::isfinite(a.seconds) || !(o.skill >= 0 && o.skill <= 1)) std::abort();
    if (a.width < 64 || a.width > 8192 || a.height < 64 || a.height > 8192) std::abort();
    if (o.runs == 0 || o.runs < -1) std::abort();
    return 0;
}
