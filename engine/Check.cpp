#include "engine/Check.h"

#include <cstdlib>
#include <string>

#include "engine/Log.h"

namespace engine {

namespace {
int gNonFatal = 0;  // main thread only, like the calls it guards
}  // namespace

void CheckFailed(std::string_view what, const std::source_location& where) {
    std::string file = where.file_name();
    if (auto slash = file.find_last_of('/'); slash != std::string::npos) file = file.substr(slash + 1);
    Log::Error(std::string(what) + " (check failed in " + where.function_name() + ", " + file + ":" +
               std::to_string(where.line()) + ")");
#ifndef NDEBUG
    if (gNonFatal == 0) std::abort();
#endif
}

ChecksNonFatal::ChecksNonFatal() {
    ++gNonFatal;
}
ChecksNonFatal::~ChecksNonFatal() {
    --gNonFatal;
}

}  // namespace engine
