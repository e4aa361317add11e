/*
 * Logs a failed check with its place, then aborts in debug builds unless a ChecksNonFatal object
 * is alive.
 */
#include "engine/Check.h"

#include <cstdlib>
#include <string>

#include "engine/Log.h"

namespace engine {

namespace {
int gNonFatal = 0;  // main thread only, like the calls it guards
}  // namespace

void CheckFailed(std::string_view what, const CheckSite& where) {
    std::string file = where.file;
    if (auto slash = file.find_last_of('/'); slash != std::string::npos) file = file.substr(slash + 1);
    Log::Error(std::string(what) + " (check failed in " + where.function + ", " + file + ":" +
               std::to_string(where.line) + ")");
#ifndef NDEBUG
    if (gNonFatal == 0) std::abort();
#endif
}

ChecksNonFatal::ChecksNonFatal() {
    // A count rather than a flag, so guards can nest: aborting resumes only when the last one is
    // destroyed.
    ++gNonFatal;
}
ChecksNonFatal::~ChecksNonFatal() {
    --gNonFatal;
}

}  // namespace engine
