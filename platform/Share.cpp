/*
 * Holds one caller's callback, gives the provider the picture path and text, and lets the provider
 * messages arriving through the Settings hooks finish the share.
 */
#include "platform/Share.h"

#include "engine/Log.h"
#include "platform/Media.h"
#include "platform/Settings.h"
#include "platform/providers/ShareProvider.h"

Share::Actions Share::actions;

namespace {
ShareProvider* gProvider = nullptr;
}

void Share::SetProvider(ShareProvider* provider) {
    gProvider = provider;
}
ShareProvider* Share::GetProvider() {
    return gProvider;
}

void Share::InstallHooks() {
    Settings::hooks.shareSuccess = [] { OnSuccess(State::NONE, Service::NONE); };
    Settings::hooks.shareError = [] { OnError(); };
}

void Share::Reset() {
    actions.picture = nullptr;
}

void Share::Picture(const std::string& text, Action action) {
    actions.picture = std::move(action);
    if (!gProvider) {
        engine::Log::Info("SHARE: no share provider in this build");
        OnError();
        return;
    }
    gProvider->Picture(Media::SharePicturePath(), text);
}

// The state passed in is ignored: the hook sends NONE, yet the callback gets SUCCESS.
void Share::OnSuccess(State, Service service) {
    // Emptying the slot before the call lets a callback start another share without its new
    // pending answer being wiped.
    Action a = std::move(actions.picture);
    actions.picture = nullptr;
    if (a) a(State::SUCCESS, service);
}

void Share::OnError() {
    engine::Log::Info("Share Error");
    Action a = std::move(actions.picture);
    actions.picture = nullptr;
    if (a) a(State::NONE, Service::NONE);
}
