#pragma once
// Checks a call where it enters: a slot, handle or value that no right call would pass. A failed
// check logs an error naming the check and where it sits; a debug build then stops, so the wrong
// call is found at once, while a release build carries on to the caller's safe return.
//
//   if (!engine::Check(i < count, "POOL: slot beyond the pool")) return;
#include <string_view>

namespace engine {

// Where a check sits. The compiler builtins, not std::source_location: clang 14 (the fuzz build)
// cannot compile libstdc++ 12's source_location.
struct CheckSite {
    const char* file;
    const char* function;
    int line;
};

void CheckFailed(std::string_view what, const CheckSite& where);

inline bool Check(bool ok, std::string_view what,
                  CheckSite where = {__builtin_FILE(), __builtin_FUNCTION(), __builtin_LINE()}) {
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
