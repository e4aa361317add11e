#pragma once
// The share of a score picture: one pending answer at a time. A new request replaces the pending
// one; an answer clears it.
#include <cstdint>
#include <string>

#include "engine/Function.h"

class ShareProvider;

class Share {
public:
    enum class State : int32_t { NONE = 0, SUCCESS = 1, SUCCESS_WITH_ANIMATION = 2 };
    enum class Service : int32_t { NONE = 0 };
    using Action = engine::Function<void(State, Service)>;
    struct Actions {
        Action picture;
    };
    static Actions actions;

    // Stores the answer as pending and hands the share picture file and text to the provider.
    static void Picture(const std::string& text, Action action);
    static void OnSuccess(State state, Service service);
    static void OnError();

    // The provider (not owned); without one a share fails at once.
    static void SetProvider(ShareProvider* provider);
    static ShareProvider* GetProvider();
    // The settings object's share messages come here.
    static void InstallHooks();
    static void Reset();  // drops the pending answer (tests)
};
