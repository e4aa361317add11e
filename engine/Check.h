#pragma once
// Checks a call where it enters: a slot, handle or value that no right call would pass. A failed
// check logs an error naming the check and where it sits; a debug build then stops, so the wrong
// call is found at once, while a release build carries on to the caller's safe return.
//
//   if (!engine::Check(i < count, "POOL: slot beyond the pool")) return;
#include <source_location>
#include <string_view>

namespace engine {

void CheckFailed(std::string_view what, const std::source_location& where);

inline bool Check(bool ok, std::string_view what,
                  const std::source_location& where = std::source_location::current()) {
    if (ok) [[likely]]
        return true;
    CheckFailed(what, where);
    return false;
}

// Tests that drive a wrong call on purpose, to see it degrade, keep a debug build running.
class ChecksNonFatal {
public:
    ChecksNonFatal();
    ~ChecksNonFatal();
    ChecksNonFatal(const ChecksNonFatal&) = delete;
    ChecksNonFatal& operator=(const ChecksNonFatal&) = delete;
};

}  // namespace engine
