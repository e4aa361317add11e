#include "platform/UrlOpener.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "engine/Log.h"

namespace {
constexpr size_t kMaxLength = 2048;
constexpr size_t kMaxRecorded = 256;

constexpr size_t kKeptAddresses = 8;  // records with room for a whole address from the start

bool gSystem = false;
std::vector<std::string> gRecorded;
std::vector<std::string> gSpare;  // emptied records, their storage kept
std::string gAddress;             // the address handed to the desktop, with its terminating zero

struct Made {
    Made() {
        gRecorded.reserve(kMaxRecorded);
        gSpare.reserve(kMaxRecorded);
        gSpare.resize(kKeptAddresses);
        for (auto& s : gSpare) s.reserve(kMaxLength);
        gAddress.reserve(kMaxLength);
    }
} gMade;

// Kept like an address book of the last ones: records are used again, so an address makes no
// heap block once the records have room for it.
void Record(std::string_view url) {
    if (gRecorded.size() >= kMaxRecorded) {
        std::rotate(gRecorded.begin(), gRecorded.begin() + 1, gRecorded.end());
    } else if (!gSpare.empty()) {
        gRecorded.push_back(std::move(gSpare.back()));
        gSpare.pop_back();
    } else {
        gRecorded.emplace_back();
    }
    gRecorded.back().assign(url);
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// Why the address is refused, or nullptr when it may be opened.
const char* Refusal(std::string_view url) {
    if (url.empty()) return "is empty";
    if (url.size() > kMaxLength) return "is too long";
    for (char ch : url) {
        auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f) return "holds a space or a control character";
    }
    if (StartsWithNoCase(url, "https://") || StartsWithNoCase(url, "http://")) {
        size_t host = url.find("://") + 3;
        if (host >= url.size() || url[host] == '/') return "names no host";
        return nullptr;
    }
    if (StartsWithNoCase(url, "mailto:")) return url.size() > 7 ? nullptr : "names no address";
    return "is not an http, https or mailto address";
}

std::string Shown(std::string_view url) {
    // The log line stays one short line whatever the address holds.
    std::string s;
    for (char ch : url.substr(0, 120)) {
        auto c = static_cast<unsigned char>(ch);
        s += (c < 0x20 || c == 0x7f) ? '?' : ch;
    }
    return s;
}
}  // namespace

bool UrlOpener::IsAllowed(std::string_view url) {
    return Refusal(url) == nullptr;
}

bool UrlOpener::OpenURL(std::string_view url) {
    bool opened = false;
    if (const char* why = Refusal(url)) {
        engine::Log::Warning("LINK: [" + Shown(url) + "] not opened: the address " + why);
    } else if (!gSystem) {
        Record(url);
        opened = true;
    } else {
        gAddress.assign(url);
        opened = SDL_OpenURL(gAddress.c_str()) == 0;
        if (!opened)
            engine::Log::Warning("LINK: [" + Shown(url) +
                                 "] the desktop could not open it: " + SDL_GetError());
    }
    if (engine::Trace::Enabled())
        engine::Trace::Event("link",
                             {{"url", IsAllowed(url) ? std::string(url) : Shown(url)}, {"opened", opened}});
    return opened;
}

void UrlOpener::UseSystemOpener(bool on) {
    gSystem = on;
}
bool UrlOpener::UsesSystemOpener() {
    return gSystem;
}
const std::vector<std::string>& UrlOpener::Recorded() {
    return gRecorded;
}
void UrlOpener::ClearRecorded() {
    for (auto& s : gRecorded) {
        s.clear();
        gSpare.push_back(std::move(s));
    }
    gRecorded.clear();
}
