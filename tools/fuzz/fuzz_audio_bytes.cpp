// Song bytes as they come from the cache or a download, handed to the decoder.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Audio.h"
#include "engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (engine::Log::SetQuiet(true), engine::Audio::Init(true), true);
    (void)ready;
    auto clip = engine::AudioClip::FromBytes(std::vector<uint8_t>(data, data + size), "fuzz.ogg");
    if (clip) (void)clip->Length();
    return 0;
}
