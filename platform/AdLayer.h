#pragma once
// What the ad layer's two files (Ad.cpp, AdHandlers.cpp) share; not part of its interface.
#include <string>
#include <string_view>

#include "platform/Ad.h"
#include "platform/Tracker.h"
#include "platform/providers/AdProvider.h"

namespace AdLayer {
// The full-screen ad the layer asked the provider to show and has not seen closed yet. Opening
// events without one in flight must not freeze the game: nothing would ever unfreeze it.
extern Ad::Type showing;

void Log(std::string_view line);  // "ADS: " lines, unless the application logs are off
// The same line made of parts, joined in kept storage.
void Log(std::string_view a, std::string_view b);
void Trace(Ad::Type type, const char* event);
void SendAd(Tracker::AdsEvent e);     // an ad event without a reward text
void SendVideo(Tracker::AdsEvent e);  // a rewarded-video event with the current reward's name
// The provider event handlers (one object for the application's life).
AdProvider::Listener* Handlers();
}  // namespace AdLayer
