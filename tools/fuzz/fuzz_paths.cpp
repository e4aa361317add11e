// Names and addresses from outside: a name the path check lets through must stay one segment
// under its folder after any decoding, and the URL check must agree; escaping log text must
// leave no control character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Web.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (engine::IsPlainFileName(text)) {
        // Decoded as many times as a server might, it still names no separator and no dot segment.
        std::string decoded = text;
        for (int i = 0; i < 4; ++i) decoded = engine::Web::Unescape(decoded);
        if (decoded.find('/') != std::string::npos || decoded.find('\\') != std::string::npos ||
            decoded == ".." || decoded == ".")
            std::abort();
        const std::string base = "https://cdn.example/Songs/";
        if (!engine::Web::IsUrlInside(base, base + engine::Web::EscapeSegment(text))) std::abort();
    }
    (void)engine::Web::IsUrlInside("https://cdn.example/Songs/", text);
    (void)engine::Web::IsUrlInside(text, "https://cdn.example/Songs/a.ogg");
    for (char c : engine::Log::Escape(text)) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) std::abort();
    }
    return 0;
}
