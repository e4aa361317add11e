#pragma once
// Opens web pages and mail drafts in the desktop's handler (SDL_OpenURL).
// Implements: only http, https and mailto addresses, checked before anything is launched; one
// log line per refusal; a `link` trace event per request.
// Leaves out: any other scheme (file, javascript, custom app links) and addresses with spaces,
// control characters or over 2,048 bytes. Until the system opener is switched on (windowed runs),
// addresses are recorded instead of launched, so headless runs and tests never start a browser.
#include <string>
#include <string_view>
#include <vector>

class UrlOpener {
public:
    // True when the address was handed to the desktop (or recorded in place of it).
    static bool OpenURL(std::string_view url);
    // Whether OpenURL would accept the address.
    static bool IsAllowed(std::string_view url);

    // On: launch through the desktop. Off (the default): record only.
    static void UseSystemOpener(bool on);
    static bool UsesSystemOpener();

    // The addresses accepted while recording, oldest first (kept up to a limit).
    static const std::vector<std::string>& Recorded();
    static void ClearRecorded();
};
