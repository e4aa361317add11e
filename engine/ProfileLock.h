#pragma once
// One game per profile: an exclusive lock on "<folder>/tappori.lock", held for the life of the
// process. The kernel drops it when the process ends, however it ends, so a crash never leaves
// a profile locked; a second copy is refused instead of writing over the first one's progress.
#include <string>

namespace engine {

class ProfileLock {
public:
    static constexpr const char* kFileName = "tappori.lock";
    // False with `error` set when another process holds the lock or the file cannot be made.
    static bool Acquire(const std::string& folder, std::string& error);
    static void Release();
    static bool Held();
};

}  // namespace engine
