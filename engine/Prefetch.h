#pragma once
// Asking for a line of memory without waiting for it: the passes that follow find it in the
// caches. Never faults, whatever the address.
namespace engine {
inline void PrefetchLine(const void* p) {
    __builtin_prefetch(p);
}
// For a line that is about to be written.
inline void PrefetchLineToWrite(const void* p) {
    __builtin_prefetch(p, 1);
}
}  // namespace engine
